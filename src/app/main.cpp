#include <cstdio>
#include <exception>

#include "api/registry/CommandRegistry.h"

int main() {
    try {
        // A command declared twice or outside the command list stops the program here, not at a
        // request.
        molvex::CheckCommandDeclarations();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MolvexServer: %s\n", e.what());
        return 1;
    }
    std::puts("MolvexServer: the HTTP server is not built yet; this build holds the command core and API front only.");
    return 0;
}
