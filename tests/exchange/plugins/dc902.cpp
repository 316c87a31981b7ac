// A library in the place of a plug-in that lacks the two exports.
#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

EXPORT int SomethingElse() {
    return 42;
}
