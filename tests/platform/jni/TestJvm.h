#pragma once
// The one Java VM of a test process, started in-process on first use with the stand-in Java
// classes (tests/platform/jni/java, compiled by javac during the build) on its class path. A
// process can start only one, so every test shares it.
#include <jni.h>

#include <string>

namespace TestSupport {

// The VM, or null with the reason in `why` when it could not be started.
JavaVM* TestJvm(std::string* why = nullptr);
// The calling thread's environment in that VM (null when there is no VM).
JNIEnv* TestJvmEnv();

}  // namespace TestSupport
