#include "shell/startup.hpp"

// No argc/argv: the program parses no options, and run() reads the argument list it passes on
// (to a running instance, and to itself on restart) from /proc/self/cmdline.
int main() {
    vantrel::run();
}
