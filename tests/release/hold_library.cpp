// Loads a library and keeps it loaded, as the host keeps its plug-ins, until a file appears or a
// minute has passed; writes a file of its own once the library is loaded.
//   hold_library.exe LIBRARY LOADED-FILE STOP-FILE
// Exit code 0 when it was loaded and told to stop, 1 when it could not be loaded, 2 when nobody
// said stop within the minute.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hold_library LIBRARY LOADED-FILE STOP-FILE\n");
        return 1;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == nullptr) {
        std::fprintf(stderr, "%s could not be loaded (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    if (FILE* loaded = std::fopen(argv[2], "w")) {
        std::fclose(loaded);
    }
    const ULONGLONG limit = GetTickCount64() + 60000;
    while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > limit) {
            FreeLibrary(library);
            return 2;
        }
        Sleep(50);
    }
    FreeLibrary(library);
    return 0;
}
