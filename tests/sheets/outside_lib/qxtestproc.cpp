// An outside library for the tests of layout buttons: its function writes what it
// received, one argument a line, to a file beside the report-data file.
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#define QX_EXPORT extern "C" __declspec(dllexport)
#else
#define QX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

QX_EXPORT void WriteArguments(unsigned long long window, const char* recFile, int userId, int recId,
                              const char* displayText, const char* argText, int inSheetId) {
    const std::string out = std::string(recFile) + ".calls";
    if (FILE* f = std::fopen(out.c_str(), "ab")) {
        std::fprintf(f, "%llu\n%s\n%d\n%d\n%s\n%s\n%d\n", window, recFile, userId, recId, displayText,
                     argText, inSheetId);
        std::fclose(f);
    }
}
