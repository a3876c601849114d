#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/zdl-settings/commands.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The same bytes as on every other system: a settings file's lines end in LF (CRLF is read
    // as well).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = zdl_settings::Run(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
