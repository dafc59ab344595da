// arguments in, exit status out; belvarn_cli::main parses and run() does the work
#include "cli/run.hpp"

#include <cstdio>
#include <new>

int main(int argc, char** argv) {
    try {
        return belvarn_cli::main(argc, argv);
    } catch (const std::bad_alloc&) {
        // the one exception allowed this far: nothing sensible is left to do
        std::fputs("belvarn: out of memory\n", stderr);
        return 2;
    }
}
