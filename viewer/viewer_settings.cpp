/*
 * Reads the viewer's ini file through the private-profile calls: viewer-wide keys from [FriioView]
 * and each device's keys from [Device<n>]. Each numeric key passes through NumberReader, which
 * parses the text, checks it, and on refusal adds a message to the caller's list and returns the
 * default. Path keys are resolved against the ini's own folder. An environment variable can name a
 * different ini file.
 */
#include "viewer/viewer_settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/utf8.h"

namespace viewer {
namespace {

// The viewer-wide section; ReadPath always reads from here, whatever section a NumberReader holds.
constexpr const wchar_t* kSection = L"FriioView";

std::wstring ReadText(const std::wstring& ini, const wchar_t* section, const wchar_t* key,
                      const wchar_t* fallback) {
    // A stored value longer than this buffer comes back cut to fit.
    wchar_t buffer[1024];
    platform::GetPrivateProfileStringW(section, key, fallback, buffer, 1024, ini.c_str());
    return buffer;
}

std::wstring NumberText(double value) {
    wchar_t text[32];
    // %.15g prints range limits whole in messages, e.g. 100000000 rather than 1e+08.
    std::swprintf(text, 32, L"%.15g", value);
    return text;
}

// Reads the numbers of one section. A value that is not a finite decimal number inside its
// range is replaced by the default, with a message saying so: a NaN bitrate or an error rate
// of 1e12 would otherwise drive the tuner into unbounded work.
class NumberReader {
  public:
    NumberReader(const std::wstring& ini, std::wstring section, SettingsProblems* problems)
        : ini_(ini), section_(std::move(section)), problems_(problems) {}

    double Number(const wchar_t* key, double fallback, double lowest, double highest,
                  bool whole = false) {
        const std::wstring text = ReadText(ini_, section_.c_str(), key, L"");
        // A missing or empty key takes the default silently; only text that is present but refused
        // is reported.
        if (text.empty()) return fallback;
        const std::string narrow = platform::WideToUtf8(text);
        double value = 0;
        // from_chars must consume the whole text, so "12ms" is refused rather than read as 12; it
        // accepts "nan" and "inf", which the isfinite check then turns away.
        const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
        const bool fits = ec == std::errc() && end == narrow.data() + narrow.size() &&
                          std::isfinite(value) && value >= lowest && value <= highest &&
                          (!whole || value == std::floor(value));
        if (fits) return value;
        if (problems_ != nullptr) {
            // Only the file name and extension go into the message, not the folder.
            problems_->push_back(platform::SplitPath(ini_).fname + platform::SplitPath(ini_).ext +
                                 L": [" + section_ + L"] " + key + L"=" + text + L" is not " +
                                 (whole ? L"a whole number" : L"a number") + L" from " +
                                 NumberText(lowest) + L" to " + NumberText(highest) + L"; " +
                                 NumberText(fallback) + L" is used");
        }
        return fallback;
    }

    int Integer(const wchar_t* key, int fallback, int lowest, int highest) {
        // The whole-number check and the int range make this cast exact: "2.5" for Kind is
        // refused, and the default 1 or 2 is used.
        return static_cast<int>(Number(key, fallback, lowest, highest, true));
    }

  private:
    // Refers to the caller's path, so the reader must not outlive it; both loaders keep it as a
    // local.
    const std::wstring& ini_;
    std::wstring section_;
    SettingsProblems* problems_;
};

// A path of the ini relative to the ini's own folder.
std::wstring ReadPath(const std::wstring& ini, const wchar_t* key) {
    const std::wstring path = ReadText(ini, kSection, key, L"");
    // An empty value or an absolute path is kept as it is; "b.xml" in an ini at /x/FriioView.ini
    // becomes /x/b.xml.
    if (path.empty() || path[0] == platform::kPathSeparator) return path;
    return platform::JoinPath(platform::FolderOf(ini), path);
}

}  // namespace

std::wstring ViewerIniPath(const std::wstring& viewerFolder) {
    // A set, non-empty variable replaces the file beside the executable.
    if (const char* path = std::getenv("ORVANDEL_VIEWER_INI"); path != nullptr && *path != 0)
        return platform::FromNativePath(path);
    return platform::JoinPath(viewerFolder, L"FriioView.ini");
}

ViewerSettings LoadViewerSettings(const std::wstring& iniPath, SettingsProblems* problems) {
    NumberReader numbers(iniPath, kSection, problems);
    ViewerSettings s;
    s.iniPath = iniPath;
    s.devices = numbers.Integer(L"Devices", 2, 0, 256);
    s.broadcastFile = ReadPath(iniPath, L"Broadcast");
    s.tsFolder = ReadPath(iniPath, L"TsFolder");
    s.scheduleCycleMs =
        static_cast<std::uint64_t>(numbers.Integer(L"ScheduleCycle", 25000, 100, 86400000));
    s.chunkPackets = static_cast<std::size_t>(numbers.Integer(L"ChunkPackets", 256, 1, 65536));
    s.defaultArea = ReadText(iniPath, kSection, L"DefaultArea", L"東京");
    s.showWindow = numbers.Integer(L"ShowWindow", 1, 0, 1) != 0;
    s.recordStartDelayMs = numbers.Integer(L"RecordStartDelay", 0, 0, kLongestStartDelayMs);
    s.startDelayMs = numbers.Integer(L"StartDelay", 0, 0, kLongestStartDelayMs);
    s.recordStallAtMs = numbers.Integer(L"RecordStallAt", 0, 0, 86400000);
    s.recordStallForMs = numbers.Integer(L"RecordStallFor", 0, 0, kLongestStartDelayMs);
    return s;
}

DeviceSettings LoadDeviceSettings(const std::wstring& iniPath, int device,
                                  SettingsProblems* problems) {
    NumberReader numbers(iniPath, L"Device" + std::to_wstring(device), problems);
    DeviceSettings d;
    // Device 1 defaults to BS/CS and every other device to terrestrial.
    const int defaultKind = device == 1 ? 2 : 1;
    d.kind = numbers.Integer(L"Kind", defaultKind, 1, 2) == 2 ? TunerKind::kBsCs
                                                              : TunerKind::kTerrestrial;
    d.cardState = numbers.Integer(L"CardState", 0, 0, 6);
    d.errorsPerMinute = numbers.Number(L"ErrorsPerMinute", 0.0, 0.0, kMostErrorsPerMinute);
    // Stored as a share: 25 becomes 0.25.
    d.scrambledShare = numbers.Number(L"ScrambledPercent", 0.0, 0.0, 100.0) / 100.0;
    // Depends on the kind read above, so Kind must be read before Bitrate.
    const double defaultBitrate = d.kind == TunerKind::kBsCs ? 12000000.0 : 8000000.0;
    d.bitrate = numbers.Number(L"Bitrate", defaultBitrate, 0.0, kHighestBitrate);
    return d;
}

}  // namespace viewer
