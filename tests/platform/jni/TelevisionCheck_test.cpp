// The television check and the JNI bridge inside a real JVM, over the stand-in Java classes.
// A VM that does not start fails every test here.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/base/Log.h"
#include "platform/jni/JniJavaBridge.h"
#include "platform/jni/TestJvm.h"
#include "tv/AndroidTvHelper.h"

using Platform::JavaRef;
using Platform::JniJavaBridge;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

class TelevisionCheckJvm : public ::testing::Test {
public:
    // Also called by hand between the cases of a table, so it must work on a fixture that is
    // already set up. The order matters: the VM comes first, then this thread's environment, then
    // the classes whose fields are written.
    void SetUp() override {
        std::string why;
        ASSERT_NE(TestSupport::TestJvm(&why), nullptr) << "the Java VM did not start: " << why;
        env = TestSupport::TestJvmEnv();
        ASSERT_NE(env, nullptr);
        activityClass = env->FindClass("org/brindle/game/BrindleActivity");
        managerClass = env->FindClass("android/app/UiModeManager");
        ASSERT_NE(activityClass, nullptr) << "stand-in classes missing from the class path";
        ASSERT_NE(managerClass, nullptr);
        // Every test starts from a running activity that answers normally.
        SetActivity(NewActivity());
        SetStaticBool(activityClass, "serviceFailure", false);
        SetMode(1);
        bridge.emplace(TestSupport::TestJvm());
    }
    // env stays null when SetUp gave up before fetching it. A pending exception would spoil the
    // next test too, as most JNI calls may not be made while one is waiting.
    void TearDown() override {
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        }
    }

    jobject NewActivity() {
        jmethodID ctor = env->GetMethodID(activityClass, "<init>", "()V");
        return env->NewObject(activityClass, ctor);
    }
    // A null activity is allowed and clears the static field, which is how one case below makes
    // the lookup come back empty.
    void SetActivity(jobject activity) {
        jfieldID f = env->GetStaticFieldID(activityClass, "currentActivity", "Lorg/brindle/game/BrindleActivity;");
        env->SetStaticObjectField(activityClass, f, activity);
    }
    void SetStaticBool(jclass cls, const char* name, bool value) {
        env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, name, "Z"), value ? JNI_TRUE : JNI_FALSE);
    }
    void SetMode(int mode) {
        env->SetStaticIntField(managerClass, env->GetStaticFieldID(managerClass, "currentModeType", "I"), mode);
    }
    bool Check(std::string_view activity = AndroidTvHelper::PlayerActivityClass) {
        return AndroidTvHelper::QueryTelevision(&*bridge, activity);
    }

    JNIEnv* env = nullptr;
    jclass activityClass = nullptr;
    jclass managerClass = nullptr;
    // Optional because the bridge needs the VM, which is known only in SetUp; emplace there also
    // replaces the bridge of an earlier call.
    std::optional<JniJavaBridge> bridge;
    LogCapture log;
};

TEST_F(TelevisionCheckJvm, TheModeTypeDecides) {
    struct Case {
        int mode;
        bool television;
    };
    for (Case c : {Case{4, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        EXPECT_EQ(Check(), c.television);
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

// Each case breaks one step of the query. The answer must then be false, with exactly one warning
// that names the step and the cause, and no Java exception left behind.
TEST_F(TelevisionCheckJvm, EveryFailureIsNotATelevisionWithOneLineNamingTheStep) {
    struct Case {
        const char* name;
        std::function<void(TelevisionCheckJvm&)> arrange;
        std::string_view activity;
        const char* step;     // in the log line
        const char* detail;   // in the log line
    };
    const Case cases[] = {
        {"a missing activity class", [](TelevisionCheckJvm&) {}, "org.brindle.game.NoSuchActivity",
         "class org.brindle.game.NoSuchActivity", "NoClassDefFoundError"},
        {"a null activity", [](TelevisionCheckJvm& t) { t.SetActivity(nullptr); }, AndroidTvHelper::PlayerActivityClass,
         "currentActivity", "null"},
        {"a Java exception", [](TelevisionCheckJvm& t) { t.SetStaticBool(t.activityClass, "serviceFailure", true); },
         AndroidTvHelper::PlayerActivityClass, "getSystemService",
         "java.lang.IllegalStateException: system services are not ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before broke: without it the null activity would still be in place
        // when the Java exception case runs, and the wrong step would be logged.
        SetUp();
        SetMode(4);  // it would be a television, were it not for the failure
        c.arrange(*this);
        // Cleared last, so that the count below covers the check alone.
        log.Clear();
        EXPECT_FALSE(Check(c.activity));
        EXPECT_FALSE(env->ExceptionCheck());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(line.find(c.step), std::string::npos) << line;
        EXPECT_NE(line.find(c.detail), std::string::npos) << line;
        EXPECT_NE(line.find("not a television"), std::string::npos) << line;
    }
}

TEST_F(TelevisionCheckJvm, TheBridgeReadsFieldsCallsMethodsAndReportsMisuse) {
    auto context = bridge->FindClass("android.content.Context");
    ASSERT_TRUE(context.Ok()) << context.error;
    auto service = bridge->GetStaticObject(context.value, "UI_MODE_SERVICE", "Ljava/lang/String;");
    ASSERT_TRUE(service.Ok()) << service.error;
    auto configuration = bridge->FindClass("android.content.res.Configuration");
    // Ties the 4 used as the television mode in these tests to the constant in the Configuration
    // class.
    EXPECT_EQ(bridge->GetStaticInt(configuration.value, "UI_MODE_TYPE_TELEVISION").value, 4);

    auto player = bridge->FindClass(AndroidTvHelper::PlayerActivityClass);
    auto activity = bridge->GetStaticObject(player.value, "currentActivity", "Lorg/brindle/game/BrindleActivity;");
    ASSERT_TRUE(activity.Ok() && activity.value) << activity.error;
    const JavaRef one[] = {service.value};
    const char* lookup = "(Ljava/lang/String;)Ljava/lang/Object;";
    auto manager = bridge->CallObject(activity.value, "getSystemService", lookup, one);
    ASSERT_TRUE(manager.Ok() && manager.value) << manager.error;
    SetMode(4);
    EXPECT_EQ(bridge->CallInt(manager.value, "getCurrentModeType", "()I", {}).value, 4);
    // A Java null passes through as a null argument and comes back as a null result.
    const JavaRef none[] = {nullptr};
    // One null argument differs from no argument: the signature takes one, so the count is right
    // here, while the empty list further down is refused.
    auto nothing = bridge->CallObject(activity.value, "getSystemService", lookup, none);
    EXPECT_TRUE(nothing.Ok()) << nothing.error;
    EXPECT_EQ(nothing.value, nullptr);

    struct Misuse {
        const char* name;
        std::string error;
        const char* expected;
    };
    // The calls run while this table is being built, one after the other, so an exception left
    // pending by one would already be there for the next. The primitive parameter case names a
    // method x yet expects the complaint about the signature, not a NoSuchMethodError.
    const Misuse misuses[] = {
        {"missing field", bridge->GetStaticInt(configuration.value, "UI_MODE_TYPE_WATCH").error, "NoSuchFieldError"},
        {"missing method", bridge->CallInt(manager.value, "getNightMode", "()I", {}).error, "NoSuchMethodError"},
        {"argument count", bridge->CallObject(activity.value, "getSystemService", lookup, {}).error, "takes 1 arguments, 0 given"},
        {"result kind", bridge->CallInt(activity.value, "getSystemService", lookup, one).error, "does not return an int"},
        {"primitive parameter", bridge->CallInt(manager.value, "x", "(I)I", one).error, "primitive argument"},
        {"null target", bridge->CallInt(nullptr, "getCurrentModeType", "()I", {}).error, "NullPointerException"},
    };
    for (const Misuse& m : misuses) {
        SCOPED_TRACE(m.name);
        EXPECT_NE(m.error.find(m.expected), std::string::npos) << m.error;
        EXPECT_FALSE(env->ExceptionCheck());
    }
}

}  // namespace
