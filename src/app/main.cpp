#include <cstdio>

int main() {
    std::puts("MolvexServer: the HTTP server is not built yet; this build holds the foundation layer only.");
    return 0;
}
