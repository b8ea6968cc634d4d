// A program that keeps its own output, says on standard output whether it does, writes its
// last words to standard error and aborts: what a crashing ORVELO leaves behind.
#include "core/OwnOutputKeeper.h"

#include <cstdio>
#include <cstdlib>

int main() {
    const bool keeping = orvelo::own_output::startKeeping();
    std::fputs(keeping ? "keeping\n" : "not keeping\n", stdout);
    std::fflush(stdout);
    std::fputs("LAST WORDS BEFORE THE CRASH\n", stderr);
    std::abort();
}
