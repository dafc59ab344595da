# The program morvelle: its window, menus and settings (library morvelle_shell), the program
# beside belvarn in the build's top folder, its install rules and its tests.

# Updates are set up only with both values; Debian has no update framework, so by default none is.
set(MORVELLE_UPDATE_FEED "" CACHE STRING "Address of the update feed (empty: no updates)")
set(MORVELLE_UPDATE_SCHLUESSEL "" CACHE STRING "Public key that verifies updates (empty: no updates)")
# always defined for the shell: an empty value is an absent one
set(morvelle_shell_definitions "MORVELLE_UPDATE_FEED=\"${MORVELLE_UPDATE_FEED}\""
    "MORVELLE_UPDATE_SCHLUESSEL=\"${MORVELLE_UPDATE_SCHLUESSEL}\""
    "MORVELLE_FASSUNG_KURZ=\"${MORVELLE_VERSION}\"" "MORVELLE_FASSUNG_BUILD=\"${MORVELLE_BUILD}\"")

file(GLOB shell_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp")
list(FILTER shell_sources EXCLUDE REGEX "_test\\.cpp$")
add_library(morvelle_shell STATIC ${shell_sources})
target_link_libraries(morvelle_shell PUBLIC morvelle_ui Qt6::Widgets)
set_target_properties(morvelle_shell PROPERTIES AUTOMOC ON)
target_compile_definitions(morvelle_shell PRIVATE ${morvelle_shell_definitions})

# beside belvarn, which the app tries first in its own folder
add_executable(morvelle "${CMAKE_CURRENT_SOURCE_DIR}/main.cpp")
target_link_libraries(morvelle PRIVATE morvelle_shell)
set_target_properties(morvelle PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
add_dependencies(morvelle belvarn_program)

include(GNUInstallDirs)
install(TARGETS morvelle belvarn_program RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# named by the app's id (AppInfo::kennung), as the desktop looks it up
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/shell/de.brenvik.Morvelle.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

if(BELVARN_TESTS)
  set(morvelle_lsan "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
  file(GLOB shell_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/shell/*_test.cpp")
  add_executable(morvelle_shell_tests ${shell_tests} test_main.cpp)
  target_link_libraries(morvelle_shell_tests PRIVATE morvelle_shell Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(morvelle_shell_tests PRIVATE MORVELLE_GUI_TESTS ${morvelle_shell_definitions}
      MORVELLE_ARTEFAKTE="${PROJECT_BINARY_DIR}/morvelle-artefakte")
  list(LENGTH shell_tests count)
  belvarn_test_shards(morvelle_shell_tests ${count})
  foreach(index RANGE 7)
    if(TEST morvelle_shell_tests.shard${index})
      set_tests_properties(morvelle_shell_tests.shard${index} PROPERTIES LABELS morvelle)
      set_property(TEST morvelle_shell_tests.shard${index} APPEND PROPERTY ENVIRONMENT "${morvelle_lsan}")
    endif()
  endforeach()

  # The whole app on a real X server with the real checker. It needs ../shared and a display,
  # so it is one plain test, never listed at build time.
  add_executable(morvelle_e2e "${CMAKE_CURRENT_SOURCE_DIR}/shell/e2e/morvelle_e2e.cpp")
  target_link_libraries(morvelle_e2e PRIVATE morvelle_shell Qt6::Test GTest::gtest)
  target_compile_definitions(morvelle_e2e PRIVATE
      MORVELLE_ARTEFAKTE="${PROJECT_BINARY_DIR}/morvelle-artefakte")
  add_dependencies(morvelle_e2e belvarn_program)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME morvelle_e2e COMMAND "${XVFB_RUN}" -a $<TARGET_FILE:morvelle_e2e>
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
    set_tests_properties(morvelle_e2e PROPERTIES LABELS morvelle-e2e
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
        ENVIRONMENT "MORVELLE_BELVARN=$<TARGET_FILE:belvarn_program>;QT_QPA_PLATFORM=xcb;${morvelle_lsan}")
  else()
    message(STATUS "morvelle_e2e is not run: xvfb-run not found (scripts/setup installs xvfb)")
  endif()
endif()
