#pragma once
// The interchange report as an ISO Schematron Validation Report (SVRL), for tools built
// for Schematron validators. Findings and layer entries become SVRL elements; everything
// else is stated in comments.

#include "core/report/report.hpp"

#include <string>
#include <string_view>

namespace belvarn::svrl {

inline constexpr std::string_view svrl_namespace = "http://purl.oclc.org/dsdl/svrl";

// The whole document, UTF-8, one element or comment per line.
std::string to_svrl(const report::Report& report);

// Appends text with the five predefined entities; keeps tab, line feed and carriage
// return and drops every other character XML 1.0 forbids. Invalid UTF-8 becomes U+FFFD.
void escape(std::string_view text, std::string& out);

// Appends text fit to stand inside a comment: a hyphen after a hyphen is dropped so
// that no "--" appears, and characters XML forbids are dropped as in escape.
void comment_text(std::string_view text, std::string& out);

// Appends "  <!-- text -->" and a line feed, the text as comment_text writes it.
void line_comment(std::string_view text, std::string& out);

}  // namespace belvarn::svrl
