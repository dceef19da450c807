/*
 * Checks the event bus in a loaded scene: who is called, in what order, and what a change made
 * during a delivery does. Most listeners append to g_calls as they run, so an expected list states
 * both the calls and their order. TriggerEvent delivers at once, inside the call; QueueEvent holds
 * an event until a frame step. SetUp loads the bus and puts three listeners, a, b and c, on one
 * object without registering them, so each test makes its own registrations.
 */
#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "support/SceneFixture.h"

using Platform::LogLevel;
using TestSupport::SceneFixture;

namespace {

// Shared by the recording listeners, also those of the second namespace block below; EventBus
// clears it before each test, and tests clear it between phases.
std::vector<std::string> g_calls;

// A listener with a name, so deliveries can be recorded in order.
class Listener : public Platform::Component {
public:
    std::string id;
    void OnMove(GameEvent_MoveCamera&) { g_calls.push_back(id + ":move"); }
    void OnMoveDefault(GameEvent_MoveCameraDefault&) { g_calls.push_back(id + ":default"); }
    void OnSound(GameEvent_PlaySoundClip& e) { g_calls.push_back(id + ":" + e.soundName); }

    // Builds a new handler each time, so removing or querying with one depends on handlers
    // comparing equal by target and method, not on keeping the first.
    static EventManager::EventDelegate<GameEvent_MoveCamera> Move(Listener* l) {
        return EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(l, &Listener::OnMove);
    }
    static EventManager::EventDelegate<GameEvent_MoveCameraDefault> Default(Listener* l) {
        return EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(l, &Listener::OnMoveDefault);
    }
    static EventManager::EventDelegate<GameEvent_PlaySoundClip> Sound(Listener* l) {
        return EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(l, &Listener::OnSound);
    }
};

std::shared_ptr<GameEvent_MoveCamera> MoveEvent() {
    return std::make_shared<GameEvent_MoveCamera>(std::make_shared<CameraSetting>());
}
std::shared_ptr<GameEvent_PlaySoundClip> Sound(const char* name) {
    return std::make_shared<GameEvent_PlaySoundClip>(name);
}

class EventBus : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        ASSERT_TRUE(f.Load(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}]},
            {"name": "Listeners"}
        ]})"));
        bus = EventManager::Instance();
        ASSERT_NE(bus, nullptr);
        for (const char* id : {"a", "b", "c"}) {
            // All three sit on one object, so a test can destroy one component and leave its
            // neighbours running.
            auto* l = f.Find("/Listeners")->AddComponent<Listener>();
            l->id = id;
            listeners.push_back(l);
        }
    }
    Listener& L(int i) { return *listeners[i]; }

    SceneFixture f;
    EventManager* bus = nullptr;
    std::vector<Listener*> listeners;
};

TEST_F(EventBus, DeliversInRegistrationOrderAndAReRegisteredListenerMovesToTheEnd) {
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::AddListener(Listener::Move(&L(1)));
    EventManager::AddListener(Listener::Move(&L(2)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:move", "b:move", "c:move"}));

    g_calls.clear();
    // Removing gives up a's first place, and adding it again appends, so the order becomes b, c,
    // a.
    EventManager::RemoveListener(Listener::Move(&L(0)));
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:move", "c:move", "a:move"}));
}

TEST_F(EventBus, DeliversByExactClassOnly) {
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::AddListener(Listener::Default(&L(1)));
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCameraDefault>());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:default"}));
    g_calls.clear();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:move"}));
}

TEST_F(EventBus, HandlersAreEqualByTargetAndMethodWhicheverObjectBuiltThem) {
    auto d1 = Listener::Move(&L(0));
    auto d2 = Listener::Move(&L(0));
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(d1.Hash(), d2.Hash());
    EXPECT_FALSE(d1 == Listener::Move(&L(1)));
    // Same target as d1 but another method and event class, so the keys must differ.
    auto other = EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(&L(0), &Listener::OnMoveDefault);
    EXPECT_FALSE(d1.Key() == other.Key());
}

TEST_F(EventBus, RemovingWithAFreshHandlerLeavesNoEntryAndQueueingThenWarns) {
    EventManager::AddListener(Listener::Move(&L(0)));
    EXPECT_EQ(bus->ListenedClassCount(), 1u);
    EventManager::RemoveListener(Listener::Move(&L(0)));  // a new handler, same object and method
    EXPECT_FALSE(bus->HasListener(Listener::Move(&L(0))));
    // The class's entry goes with its last listener; with no listener left, QueueEvent below
    // refuses the event and names the class in its warning.
    EXPECT_EQ(bus->ListenedClassCount(), 0u);

    EXPECT_FALSE(bus->QueueEvent(MoveEvent()));
    auto warnings = f.log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "EventManager: QueueEvent failed due to no listeners for event: GameEvent_MoveCamera");
}

TEST_F(EventBus, RegisteringTwiceIsOnceAndOneRemovalLeavesNoTrace) {
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls.size(), 1u);
    // One removal has to be enough after two adds; a count of registrations would leave the
    // listener behind.
    EventManager::RemoveListener(Listener::Move(&L(0)));
    g_calls.clear();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(bus->HasListener(Listener::Move(&L(0))));
    EventManager::RemoveListener(Listener::Move(&L(0)));  // not registered: ignored
}

TEST_F(EventBus, OneShotListenerRunsOnceThenCanRegisterAgain) {
    EventManager::AddListenerOnce(Listener::Move(&L(0)));
    EventManager::AddListener(Listener::Move(&L(1)));
    EventManager::TriggerEvent(MoveEvent());
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:move", "b:move", "b:move"}));
    EXPECT_FALSE(bus->HasListener(Listener::Move(&L(0))));
    EXPECT_TRUE(bus->HasListener(Listener::Move(&L(1))));

    g_calls.clear();
    // Registered anew, a goes behind b, which never left, so the order turns to b, a.
    EventManager::AddListenerOnce(Listener::Move(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:move", "a:move"}));
}

TEST_F(EventBus, APermanentListenerStaysPermanentWhenAddedAgainAsOneShot) {
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::AddListenerOnce(Listener::Move(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EventManager::TriggerEvent(MoveEvent());
    // 2 is one call per event: an additional one-shot registration would give 3, and a change to
    // one-shot would give 1.
    EXPECT_EQ(g_calls.size(), 2u);
}

// Listeners that change the registrations while an event is being delivered.
class Meddler : public Platform::Component {
public:
    Listener* other = nullptr;
    void AddOther(GameEvent_MoveCamera&) {
        g_calls.push_back("meddler");
        EventManager::AddListener(Listener::Move(other));
    }
    void RemoveOther(GameEvent_MoveCamera&) {
        g_calls.push_back("meddler");
        EventManager::RemoveListener(Listener::Move(other));
    }
    // The marks around the inner TriggerEvent show whether the nested delivery ran before that
    // call returned.
    void RaiseNested(GameEvent_MoveCamera&) {
        g_calls.push_back("outer-start");
        EventManager::TriggerEvent(Sound("nested"));
        g_calls.push_back("outer-end");
    }
};

TEST_F(EventBus, ChangesDuringADeliveryApplyFromTheNextOne) {
    auto* m = f.Find("/Listeners")->AddComponent<Meddler>();
    m->other = &L(1);
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(m, &Meddler::AddOther));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"meddler"})) << "a listener added during delivery is not called";

    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(m, &Meddler::AddOther));
    // The first half left b registered through AddOther, so it is removed along with the meddler
    // before the second half.
    EventManager::RemoveListener(Listener::Move(&L(1)));
    m->other = &L(2);
    // The meddler registers ahead of c, so it removes c before c's turn; c is still called in this
    // delivery and missing from the next.
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(m, &Meddler::RemoveOther));
    EventManager::AddListener(Listener::Move(&L(2)));
    g_calls.clear();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"meddler", "c:move"})) << "a listener removed during delivery is still called";
    g_calls.clear();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"meddler"}));
}

TEST_F(EventBus, ARaiseInsideAHandlerIsDeliveredAtOnceNested) {
    auto* m = f.Find("/Listeners")->AddComponent<Meddler>();
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(m, &Meddler::RaiseNested));
    EventManager::AddListener(Listener::Sound(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"outer-start", "a:nested", "outer-end"}));
}

TEST_F(EventBus, QueueWithLimitAndZeroBudgetDeliversOnePerFrameWhileTimeRuns) {
    bus->LimitQueueProcesing = true;
    // With no time to spend, one event still goes out each frame, so the queue cannot stall: three
    // events take three frames.
    bus->QueueProcessTime = 0;
    EventManager::AddListener(Listener::Sound(&L(0)));
    for (const char* n : {"1", "2", "3"}) ASSERT_TRUE(bus->QueueEvent(Sound(n)));
    EXPECT_TRUE(g_calls.empty()) << "queued events wait for the per-frame step";
    for (int frame = 1; frame <= 3; ++frame) {
        f.Step();
        EXPECT_EQ(g_calls.size(), static_cast<size_t>(frame));
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "a:3"}));
}

TEST_F(EventBus, QueueDrainsCompletelyWhileGameTimeStandsStill) {
    bus->LimitQueueProcesing = true;
    bus->QueueProcessTime = 0;
    EventManager::AddListener(Listener::Sound(&L(0)));
    for (const char* n : {"1", "2", "3"}) bus->QueueEvent(Sound(n));
    // The budget is measured in game time. At scale 0 none passes, so the limit of 0 is never
    // exceeded and all three events go out in one step.
    Platform::Time::SetTimeScale(0);
    f.Step();
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(EventBus, QueueWithoutLimitDrainsInOneFrameAndQueuedListenersThatLeaveGetNothing) {
    EventManager::AddListener(Listener::Sound(&L(0)));
    bus->QueueEvent(Sound("1"));
    bus->QueueEvent(Sound("2"));
    f.Step();
    EXPECT_EQ(g_calls.size(), 2u);
    bus->QueueEvent(Sound("3"));
    // The event was accepted while a listener existed; who receives it is settled at delivery, and
    // by then nobody is registered.
    EventManager::RemoveListener(Listener::Sound(&L(0)));
    f.Step();
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(EventBus, QuitDropsTheQueueAndEveryRegistration) {
    EventManager::AddListener(Listener::Sound(&L(0)));
    EventManager::AddListener(Listener::Move(&L(1)));
    bus->QueueEvent(Sound("late"));
    f.runtime.Quit();
    // A frame after Quit would deliver anything still queued, so an empty record shows the queue
    // was dropped.
    f.Step();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(bus->ListenedClassCount(), 0u);
    EXPECT_FALSE(bus->HasListener(Listener::Move(&L(1))));
}

TEST_F(EventBus, AHandlerWhoseTargetWasDestroyedIsNotCalled) {
    EventManager::AddListener(Listener::Move(&L(0)));  // never removed
    EventManager::AddListener(Listener::Move(&L(1)));
    // Destroys just this component, and the step lets the removal finish. Nothing unregistered a,
    // so the delivery has to pass over it and go on to b.
    f.runtime.Destroy(&L(0));
    f.Step();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:move"}));
}

TEST_F(EventBus, TheBusIsFoundAgainAfterTheCachedOneIsDestroyed) {
    EXPECT_EQ(EventManager::Instance(), bus);
    // Destroying the owner takes the bus that Instance() returned before; the next call must
    // notice that and look again instead of handing out the old pointer.
    f.runtime.Destroy(bus->Owner());
    f.Step();
    EXPECT_EQ(EventManager::Instance(), nullptr);
    // With no bus everything is silently skipped.
    EventManager::AddListener(Listener::Move(&L(0)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_TRUE(g_calls.empty());

    auto* next = f.Find("/Listeners")->AddComponent<EventManager>();
    EXPECT_EQ(EventManager::Instance(), next);
    EXPECT_EQ(f.log.Count(LogLevel::Warning) + f.log.Count(LogLevel::Error), 0u);
}

TEST_F(EventBus, AListenerMayKeepTheEventPastTheDelivery) {
    struct Keeper : Platform::Component {
        std::shared_ptr<GameEvent_PlaySoundClip> kept;
        // The handler gets a plain reference; Keep turns it into shared ownership, since the
        // pointer passed to TriggerEvent is a temporary that is gone when the test reads
        // soundName.
        void On(GameEvent_PlaySoundClip& e) { kept = Keep(e); }
    };
    auto* k = f.Find("/Listeners")->AddComponent<Keeper>();
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(k, &Keeper::On));
    EventManager::TriggerEvent(Sound("kept"));
    ASSERT_TRUE(k->kept);
    EXPECT_EQ(k->kept->soundName, "kept");
}

}  // namespace

namespace {

// Every instance lives in the same storage, so a new one has the address of the last one
// destroyed, as a reused heap block would give it.
class SameAddressListener : public Platform::Component {
public:
    // The check reports a class grown past the 512 bytes. Only one instance may be alive at a
    // time, since a second would be built over the first.
    static void* operator new(size_t size) {
        EXPECT_LE(size, sizeof(storage));
        return storage;
    }
    // Nothing to free: the storage is static, and the global delete must not receive it.
    static void operator delete(void*) {}
    void OnMove(GameEvent_MoveCamera&) { g_calls.push_back("moved"); }
    static EventManager::EventDelegate<GameEvent_MoveCamera> Move(SameAddressListener* l) {
        return EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(l, &SameAddressListener::OnMove);
    }

private:
    alignas(std::max_align_t) static inline unsigned char storage[512];
};

// Handlers are matched by target and method, so the second object's handler looks like the stale
// one of the first. If the stale entry counted as the same registration, adding would be skipped
// as a duplicate and the new listener would never be called.
TEST_F(EventBus, ANewObjectAtADestroyedListenersAddressCanRegisterTheSameMethod) {
    auto* first = f.Find("/Listeners")->AddComponent<SameAddressListener>();
    EventManager::AddListener(SameAddressListener::Move(first));
    f.runtime.Destroy(first);  // never unregisters
    // The first object has to be fully destroyed before the second is built in the same storage.
    f.Step();

    auto* second = f.Find("/Listeners")->AddComponent<SameAddressListener>();
    // Without equal addresses the rest would pass without testing reuse.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EventManager::AddListener(SameAddressListener::Move(second));
    EXPECT_TRUE(bus->HasListener(SameAddressListener::Move(second)));
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_EQ(g_calls, std::vector<std::string>{"moved"});

    // A delivery drops what destroyed targets left, so nothing of them stays registered.
    f.runtime.Destroy(second);
    f.Step();
    g_calls.clear();
    EventManager::TriggerEvent(MoveEvent());
    EXPECT_TRUE(g_calls.empty());
    // Nothing removed the second registration by hand, so the delivery itself brought the count to
    // 0.
    EXPECT_EQ(bus->ListenedClassCount(), 0u);
}

}  // namespace
