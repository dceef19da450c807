#include "platform/jni/TestJvm.h"

#include <mutex>
#include <vector>

#ifndef BRINDLE_JVM_TEST_CLASSES
#error "BRINDLE_JVM_TEST_CLASSES names the folder of the compiled stand-in classes"
#endif

// Under AddressSanitizer: the JVM raises SIGSEGV on purpose (implicit null checks, safepoint
// polls, stack banging) and handles it itself, so the sanitizer must leave that signal to it.
// These are defaults; ASAN_OPTIONS from the environment still adds to or overrides them. The
// symbol is only read by the sanitizer's runtime; other builds ignore it.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
// The VM keeps its compiled code's metadata reachable only from its code cache, which the leak
// checker does not scan, and is never torn down (a process cannot start a second one): what it
// allocated for itself is not reported. Allocations of the game's own code are still checked.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace TestSupport {

namespace {
struct Started {
    JavaVM* vm = nullptr;
    std::string why;
};

Started Start() {
    Started s;
    std::string classPath = std::string("-Djava.class.path=") + BRINDLE_JVM_TEST_CLASSES;
    std::vector<std::string> texts = {
        classPath,
        "-Xrs",                  // no signal handlers beyond the ones the VM needs to run
        "-Xmx64m",
        "-XX:+UseSerialGC",
        "-XX:-UsePerfData",      // no hsperfdata files
        "-Xshare:auto",
    };
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) options[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    jint rc = JNI_CreateJavaVM(&s.vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        s.vm = nullptr;
        s.why = "JNI_CreateJavaVM failed with " + std::to_string(rc);
    }
    return s;
}
}  // namespace

JavaVM* TestJvm(std::string* why) {
    static Started started = Start();
    if (why) *why = started.why;
    return started.vm;
}

JNIEnv* TestJvmEnv() {
    JavaVM* vm = TestJvm();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_EDETACHED)
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    return env;
}

}  // namespace TestSupport
