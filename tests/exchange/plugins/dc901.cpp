// A data-check plug-in for tests: the verdict comes from QX_TEST_VERDICT, and the
// report hands back the purpose and the path exactly as they arrived (GBK bytes),
// so a test sees what crossed the boundary.
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
std::string g_report;

const char* Answer(const char* kind, const char* path, int* verdict, const char* purpose) {
    const char* v = std::getenv("QX_TEST_VERDICT");
    *verdict = v ? std::atoi(v) : 1;
    g_report = std::string("<r><i desc=\"") + kind + "\" state=\"1\"/><i desc=\"" + purpose +
               "\" state=\"1\"/><i desc=\"" + path + "\" state=\"0\"/></r>";
    return g_report.c_str();
}
} // namespace

EXPORT const char* GetDataCheckString(const char* path, int* verdict, const char* purpose) {
    return Answer("mdb", path, verdict, purpose);
}

EXPORT const char* GetZipDataCheckString(const char* path, int* verdict, const char* purpose) {
    return Answer("zip", path, verdict, purpose);
}
