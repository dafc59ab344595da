// arguments in, exit status out; run() does the work
#include <csignal>
#include <cstdio>
#include <new>

int main(int, char**) {
    std::signal(SIGPIPE, SIG_IGN);
    try {
        std::fputs("belvarn: no subcommands yet\n", stderr);
        return 2;
    } catch (const std::bad_alloc&) {
        std::fputs("belvarn: out of memory\n", stderr);
        return 2;
    }
}
