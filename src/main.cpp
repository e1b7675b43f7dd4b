#include <cstdio>

// The desktop shell replaces this entry point's body once it lands.
int main() {
    std::puts("Vantrel 3.6.0: the core is built; the window arrives with the shell.");
    return 0;
}
