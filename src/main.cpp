#include "shell/startup.hpp"

int main() {
    vantrel::run();
}
