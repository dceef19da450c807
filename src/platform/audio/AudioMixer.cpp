/*
 * Mixes playing clips into an output buffer and controls the loudness of their groups. Exposed
 * parameters and snapshot transitions set decibel levels, which PublishGains turns into one gain
 * per group. Render then takes the lock, has MixVoice add each voice to the buffer, and drops the
 * voices that have ended. The mutex guards the voices, the published gains and the recording;
 * parameters, snapshots and transition state are used outside it, so they must stay on one thread.
 * AudioMixerFrameSystem moves transitions forward with real time.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/system/Services.h"

namespace Platform {

namespace {
// The order must follow the MixerGroup values, because both name functions convert between index
// and group by a cast.
constexpr const char* kGroupNames[kMixerGroupCount] = {"Master", "Music", "SoundEffects", "Voices"};
constexpr float kMaxDb = 20.0f;

int Index(MixerGroup g) { return static_cast<int>(g); }
}  // namespace

// A value outside the enum, which a cast can produce, gives "?" instead of reading past the table.
const char* MixerGroupName(MixerGroup group) {
    int i = Index(group);
    return i >= 0 && i < kMixerGroupCount ? kGroupNames[i] : "?";
}

// The match is exact, including upper and lower case; any other name gives nullopt.
std::optional<MixerGroup> ParseMixerGroup(std::string_view name) {
    for (int i = 0; i < kMixerGroupCount; ++i)
        if (name == kGroupNames[i]) return static_cast<MixerGroup>(i);
    return std::nullopt;
}

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(channels == 1 ? 1 : 2) {
    ExposeParameter("MusicVolume", {MixerGroup::Music});
    ExposeParameter("SoundVolume", {MixerGroup::SoundEffects, MixerGroup::Voices});
    MixerSnapshot main{"Main", {}};
    MixerSnapshot secondary{"Secondary", {}};
    // Levels not set here stay at 0 dB, so this snapshot lowers the music by 8 dB and leaves the
    // other groups alone.
    secondary[MixerGroup::Music] = -8.0f;
    MixerSnapshot mute{"Mute", {}};
    mute[MixerGroup::Music] = kSilentDb;
    AddSnapshot(main);
    AddSnapshot(secondary);
    AddSnapshot(mute);
    currentDb_ = fromDb_ = toDb_ = main.volumeDb;
    // Play refuses voices beyond this number, so adding one under the lock never has to
    // reallocate.
    voices_.reserve(kMaxVoices);
    PublishGains();
}

AudioMixer::~AudioMixer() = default;

// ---- parameters ----

bool AudioMixer::SetFloat(const std::string& name, float db) {
    // Parameters must be exposed first: an unknown name is refused, not created, and a level that
    // is not finite changes nothing.
    auto it = parameters_.find(name);
    if (it == parameters_.end() || !std::isfinite(db)) return false;
    it->second.db = db;
    AttachToFrame();
    PublishGains();
    return true;
}

std::optional<float> AudioMixer::GetFloat(const std::string& name) const {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return std::nullopt;
    return it->second.db;
}

// Exposing a name again replaces both its groups and its level. A level that is not finite becomes
// 0 dB.
void AudioMixer::ExposeParameter(const std::string& name, std::vector<MixerGroup> groups, float db) {
    parameters_[name] = Parameter{std::move(groups), std::isfinite(db) ? db : 0.0f};
    PublishGains();
}

// ---- snapshots ----

void AudioMixer::AddSnapshot(MixerSnapshot snapshot) {
    // Stored levels are always finite and within kSilentDb to kMaxDb; NaN and infinities become
    // silence.
    for (float& v : snapshot.volumeDb) v = std::isfinite(v) ? std::clamp(v, kSilentDb, kMaxDb) : kSilentDb;
    // The name is copied first because the snapshot that holds it is moved on the next line.
    std::string name = snapshot.name;
    snapshots_[name] = std::move(snapshot);
}

const MixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) const {
    auto it = snapshots_.find(name);
    return it == snapshots_.end() ? nullptr : &it->second;
}

bool AudioMixer::TransitionTo(const std::string& snapshotName, float seconds) {
    const MixerSnapshot* s = FindSnapshot(snapshotName);
    if (!s) return false;
    TransitionTo(*s, seconds);
    return true;
}

void AudioMixer::TransitionTo(const MixerSnapshot& snapshot, float seconds) {
    targetName_ = snapshot.name;
    // Starts from the levels of this moment, so a transition that interrupts another does not
    // jump: halfway from 0 to -8 dB, the new one begins at -4.
    fromDb_ = currentDb_;
    for (int i = 0; i < kMixerGroupCount; ++i) {
        float v = snapshot.volumeDb[i];
        toDb_[i] = std::isfinite(v) ? std::clamp(v, kSilentDb, kMaxDb) : kSilentDb;
    }
    // A zero, negative or non-finite time applies the target at once. This also keeps a zero
    // duration out of the division in Advance.
    if (seconds > 0 && std::isfinite(seconds)) {
        elapsed_ = 0;
        duration_ = seconds;
    } else {
        currentDb_ = toDb_;
        elapsed_ = duration_ = 0;
    }
    AttachToFrame();
    PublishGains();
}

void AudioMixer::Advance(float realSeconds) {
    if (!InTransition() || !(realSeconds > 0)) return;
    // Stops at the duration so the fraction never passes 1.
    elapsed_ = std::min(duration_, elapsed_ + realSeconds);
    float t = elapsed_ / duration_;
    // Linear in decibels: from 0 to -8 dB over 2 s, 0.5 s gives t = 0.25 and -2 dB.
    for (int i = 0; i < kMixerGroupCount; ++i) currentDb_[i] = fromDb_[i] + (toDb_[i] - fromDb_[i]) * t;
    // Copies the targets at the end, so rounding in the interpolation leaves no small difference.
    if (!InTransition()) currentDb_ = toDb_;
    PublishGains();
}

// Parameters that list the same group add in decibels, so -6 and -3 act as -9. The result is
// multiplied by the snapshot gain and, for groups other than Master, by Master's own gain. Master
// is left out for itself, or it would count twice.
float AudioMixer::TargetGain(MixerGroup group) const {
    auto stage = [this](MixerGroup g) {
        float paramDb = 0;
        for (const auto& [name, p] : parameters_)
            if (std::find(p.groups.begin(), p.groups.end(), g) != p.groups.end()) paramDb += p.db;
        return DbToGain(currentDb_[Index(g)]) * DbToGain(paramDb);
    };
    float gain = stage(group);
    if (group != MixerGroup::Master) gain *= stage(MixerGroup::Master);
    return gain;
}

float AudioMixer::GroupGain(MixerGroup group) const { return TargetGain(group); }

void AudioMixer::PublishGains() {
    std::array<float, kMixerGroupCount> gains;
    for (int i = 0; i < kMixerGroupCount; ++i) gains[i] = TargetGain(static_cast<MixerGroup>(i));
    // The gains are worked out before locking, so Render waits only for the copy and sees a
    // complete set, never a mix of old and new.
    std::lock_guard lock(mutex_);
    mixGains_ = gains;
}

// Without a current Runtime this does nothing, and transitions then move only when Advance is
// called directly.
void AudioMixer::AttachToFrame() {
    if (Runtime* r = Runtime::Current()) r->OwnedSystem<AudioMixerFrameSystem>();
}

// ---- voices ----

AudioMixer::Voice* AudioMixer::FindVoice(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const AudioMixer::Voice* AudioMixer::FindVoice(VoiceId id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Returns the id of the new voice, or 0 when the clip is null or the mixer is full. Volume is
// limited to 0 to 1, and a volume that is not finite becomes 0.
VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
    if (!clip) return 0;
    AttachToFrame();
    Voice v;
    v.clip = std::move(clip);
    v.settings = settings;
    v.settings.volume = std::isfinite(settings.volume) ? std::clamp(settings.volume, 0.0f, 1.0f) : 0.0f;
    {
        std::lock_guard lock(mutex_);
        if (voices_.size() >= kMaxVoices) {
            Debug::LogWarning("AudioMixer: " + std::to_string(kMaxVoices) + " voices are playing; '" +
                              v.clip->Name() + "' is not played");
            return 0;
        }
        v.id = nextId_++;
        // A ring: the running count modulo the size picks the slot, so the newest clip overwrites
        // the oldest. The clip is copied here because v is moved away on the next line.
        started_[startedCount_++ % kStartedHistory] = v.clip;  // main thread only, like its reader
        voices_.push_back(std::move(v));
        return voices_.back().id;
    }
}

// Returns the clips oldest first. With room for 4 and 6 started, it reads entries 2 to 5, which
// lie in slots 2, 3, 0 and 1.
std::vector<std::shared_ptr<const AudioClip>> AudioMixer::RecentlyStarted() const {
    std::vector<std::shared_ptr<const AudioClip>> out;
    const size_t n = std::min(startedCount_, kStartedHistory);
    for (size_t i = startedCount_ - n; i < startedCount_; ++i) out.push_back(started_[i % kStartedHistory]);
    return out;
}

// A voice that has been heard is only marked; MixVoice fades it out and Render removes it.
// Stopping it again does not restart the fade, and an unknown id is ignored.
void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.id != id || v.stopping) continue;
        // appliedGain stays negative until the voice has first been mixed.
        if (v.appliedGain < 0) {
            // Never heard: drop it without a fade.
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            v.stopping = true;
            // A two-hundredth of a second in output frames, 240 at 48000 Hz, and at least 1 so
            // that very low rates still have a fade.
            v.fadeLeft = std::max(1, sampleRate_ / 200);
        }
        return;
    }
}

// Cuts the voices off at once, without the fade that Stop gives.
void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    if (id == 0) return false;
    std::lock_guard lock(mutex_);
    const Voice* v = FindVoice(id);
    // A voice that is fading out already counts as not playing, though it is still in the list.
    return v && !v->stopping;
}

void AudioMixer::SetVoiceVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    // Changes only the target; MixVoice ramps to it over the next buffer, so the sound does not
    // click.
    if (Voice* v = FindVoice(id)) v->settings.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioMixer::SetVoiceLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindVoice(id)) v->settings.loop = loop;
}

void AudioMixer::SetVoiceGroup(VoiceId id, MixerGroup group) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindVoice(id)) v->settings.group = group;
}

double AudioMixer::VoiceTime(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindVoice(id);
    // position counts frames of the clip, so it is divided by the clip's own rate, not the output
    // rate: frame 22050 of a 44100 Hz clip is 0.5 s. An id that is gone gives 0.
    return v ? v->position / v->clip->SampleRate() : 0.0;
}

size_t AudioMixer::PlayingVoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopping; }));
}

// ---- output ----

bool AudioMixer::MixVoice(Voice& v, float* out, size_t frames, float groupGain) {
    const AudioClip& clip = *v.clip;
    const size_t n = clip.Frames();
    // An empty clip ends its voice. A request for no frames keeps the voice and leaves before the
    // division by frames below.
    if (n == 0 || frames == 0) return n != 0;
    const float* s = clip.Samples().data();
    const int cc = clip.Channels();
    // Clip frames per output frame: a 44100 Hz clip played at 48000 Hz moves 0.91875 each time.
    const double step = static_cast<double>(clip.SampleRate()) / sampleRate_;
    const float target = v.settings.volume * groupGain;
    // A new voice starts at full target gain; later buffers ramp from the gain the last one ended
    // on.
    const float start = v.appliedGain < 0 ? target : v.appliedGain;
    const float fadeStep = 1.0f / static_cast<float>(std::max(1, sampleRate_ / 200));
    const float rampStep = (target - start) / static_cast<float>(frames);
    const double length = static_cast<double>(n);
    const double lastInterpolable = static_cast<double>(n - 1);  // below it, i0 + 1 is in the clip
    float gain = start;
    // A fade can span several buffers, so its level is rebuilt from the frames left: 140 of 240
    // left resumes at about 0.58.
    float fade = v.stopping ? static_cast<float>(v.fadeLeft) * fadeStep : 1.0f;
    double pos = v.position;
    bool alive = true;
    size_t f = 0;
    while (f < frames) {
        if (pos >= length) {
            // A stopping voice is not wrapped, even if it loops; it ends with the clip.
            if (!v.settings.loop || v.stopping) {
                alive = false;
                break;
            }
            pos = std::fmod(pos, length);
        }
        if (v.stopping && v.fadeLeft <= 0) {
            alive = false;
            break;
        }
        // A run of frames that needs no end, wrap or fade-end check inside.
        size_t run = frames - f;
        // Counts the steps that start before the last frame. With 100 frames, pos 97.5 and step
        // 0.5, ceil(1.5 / 0.5) = 3 covers 97.5, 98 and 98.5, and the next pass handles 99 alone as
        // the edge.
        if (pos < lastInterpolable)
            run = std::min(run, static_cast<size_t>(std::ceil((lastInterpolable - pos) / step)));
        else
            run = 1;
        // Keeps the run within the fade, so fadeLeft reaches 0 but does not go below it.
        if (v.stopping) run = std::min(run, static_cast<size_t>(v.fadeLeft));
        run = std::max<size_t>(run, 1);
        const bool edge = pos >= lastInterpolable;
        // Positions in 32.32 fixed point inside the run: no float-to-integer conversion per frame.
        constexpr double kOne = 4294967296.0;
        const uint64_t fixedStep = static_cast<uint64_t>(step * kOne + 0.5);
        uint64_t fixedPos = static_cast<uint64_t>(pos * kOne);
        const double runStart = pos;
        for (size_t k = 0; k < run; ++k, ++f) {
            gain += rampStep;
            float g = gain;
            if (v.stopping) {
                g *= fade;
                fade -= fadeStep;
                --v.fadeLeft;
            }
            size_t i0 = static_cast<size_t>(fixedPos >> 32);
            // The last frame has no successor in the clip: a loop blends into frame 0 for a
            // seamless join, and other clips hold the last sample.
            size_t i1 = edge ? (v.settings.loop ? 0 : i0) : i0 + 1;
            float frac = static_cast<float>(fixedPos & 0xffffffffu) * (1.0f / 4294967296.0f);
            float l, r;
            if (cc == 1) {
                l = r = s[i0] + (s[i1] - s[i0]) * frac;
            } else {
                l = s[2 * i0] + (s[2 * i1] - s[2 * i0]) * frac;
                r = s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * frac;
            }
            if (channels_ == 1) {
                out[f] += g * 0.5f * (l + r);
            } else {
                out[2 * f] += g * l;
                out[2 * f + 1] += g * r;
            }
            fixedPos += fixedStep;
        }
        // Recomputed in double from the start of the run, so the rounding of the fixed-point step
        // does not build up from run to run.
        pos = runStart + step * static_cast<double>(run);
    }
    // The buffer may end exactly as the clip does. A loop is wrapped now, and the checks below end
    // other voices here instead of in the next buffer.
    if (alive && pos >= length && v.settings.loop && !v.stopping) pos = std::fmod(pos, length);
    if (alive && v.stopping && v.fadeLeft <= 0) alive = false;
    if (alive && !v.settings.loop && pos >= length) alive = false;
    v.position = pos;
    v.appliedGain = target;
    return alive;
}

void AudioMixer::Render(float* out, size_t frames) {
    const size_t samples = frames * static_cast<size_t>(channels_);
    std::fill(out, out + samples, 0.0f);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        if (MixVoice(v, out, frames, mixGains_[Index(v.settings.group)])) {
            ++i;
        } else {
            // Fills the gap with the last voice, which is cheap because order does not affect the
            // sum. i stays put so that the moved voice is mixed next, and the check avoids moving
            // a voice onto itself.
            if (i + 1 != voices_.size()) v = std::move(voices_.back());
            voices_.pop_back();
        }
    }
    // Voices add up freely and are limited only here, so the recording below holds the same
    // clamped samples as the output.
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (recordingOn_ && recording_.size() < recordingLimit_) {
        // The limit is in samples, not frames. Staying within it keeps the insert inside the
        // reserved capacity, so Render does not allocate here.
        size_t take = std::min(samples, recordingLimit_ - recording_.size());
        recording_.insert(recording_.end(), out, out + take);  // capacity reserved up front
    }
}

void AudioMixer::StartRecording(size_t maxFrames) {
    // Declared before the lock, so the allocation happens before locking and the old recording,
    // swapped into it, is freed after unlocking.
    std::vector<float> buffer;
    buffer.reserve(maxFrames * static_cast<size_t>(channels_));
    std::lock_guard lock(mutex_);
    recording_.swap(buffer);
    recordingLimit_ = maxFrames * static_cast<size_t>(channels_);
    recordingOn_ = true;
}

std::vector<float> AudioMixer::StopRecording() {
    std::vector<float> result;
    std::lock_guard lock(mutex_);
    recordingOn_ = false;
    // Hands over the samples by swapping instead of copying, and leaves the mixer's buffer empty,
    // so RecordedFrames is 0 afterwards.
    result.swap(recording_);
    recordingLimit_ = 0;
    return result;
}

size_t AudioMixer::RecordedFrames() const {
    std::lock_guard lock(mutex_);
    return recording_.size() / static_cast<size_t>(channels_);
}

void AudioMixerFrameSystem::Advance(float, float realDelta) {
    // Passes on the real time step, not the first argument, and does nothing when no mixer is
    // registered.
    if (AudioMixer* mixer = Services::Get().audio) mixer->Advance(realDelta);
}

}  // namespace Platform
