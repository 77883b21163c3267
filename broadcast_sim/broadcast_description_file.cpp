/*
 * Reads a broadcast description from UTF-8 text. ParseBroadcastDescription cuts the text into
 * lines and each line into TAB-separated fields, and a Parser dispatches on the first field,
 * attaching each record to the channel, service or event given last. Field helpers turn numbers,
 * times and escaped texts into values and throw LineError on anything malformed; the parse catches
 * it and reports a line and a message. After the last line, Take refuses an unfinished replace and
 * any delay that ChangeFault finds harmful.
 */
#include "broadcast_sim/broadcast_description_file.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "broadcast_sim/sim_time.h"
#include "broadcast_sim/time_builder.h"
#include "platform/utf8.h"
#include "platform/whole_file.h"

namespace broadcast_sim {
namespace {

// `line` 0: the line being read.
struct LineError : std::runtime_error {
    // A line of 0 stands for the line being read, which ParseBroadcastDescription fills in;
    // CheckDelays names the delay's own line because it runs only after every line is read.
    explicit LineError(const std::string& what, int at = 0) : std::runtime_error(what), line(at) {}
    int line;
};

// Every TAB ends a field, so two TABs in a row give an empty field and a trailing TAB gives an
// empty last one; at least one field always comes back, so Line can read f[0].
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

// The 0x prefix counts only when digits follow it, so 0x alone is read as decimal and refused. The
// whole text must be used and the value must be at most max: 0x1F gives 31, while 300 against a
// max of 0xFF throws.
std::uint32_t Number(std::string_view text, std::uint32_t max) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
        throw LineError("bad number \"" + std::string(text) + "\"");
    return static_cast<std::uint32_t>(value);
}

// One leading minus is stripped and the rest is read as unsigned; with the caller's max of 359999
// the magnitude fits int32, so negating it cannot overflow: -600 gives -600.
std::int32_t SignedNumber(std::string_view text, std::uint32_t max) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    const auto magnitude = static_cast<std::int32_t>(Number(text, max));
    return negative ? -magnitude : magnitude;
}

// "start" or "duration": true for the start.
bool StartOrDuration(std::string_view text) {
    if (text != "start" && text != "duration")
        throw LineError("neither start nor duration: \"" + std::string(text) + "\"");
    return text == "start";
}

// Date and time must be separated by a space or T; a time that ToTimeValue maps to 0 is refused,
// and any other is returned in the calendar form ToCalendar gives for its value.
platform::SYSTEMTIME Time(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s) ==
            7 &&
        (sep == ' ' || sep == 'T')) {
        const std::uint64_t value = ToTimeValue(JstTime(y, mo, d, h, mi, s));
        if (value != 0) return ToCalendar(value);
    }
    throw LineError("bad time \"" + copy + "\"");
}

// A backslash takes the next character: n gives a line break, t a TAB and any other character
// itself, so two backslashes give one; a lone backslash at the end stays. Conversion to wide text
// comes only after unescaping.
std::wstring Text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return platform::Utf8ToWide(out);
}

// Builds the description while remembering the service and event that later lines extend; each
// channel, service, event or change record renews or clears these pointers, so detail lines attach
// only to what came last.
class Parser {
  public:
    void Line(int number, const std::vector<std::string_view>& f);
    BroadcastDescription Take() {
        if (replacing_) throw LineError("replace without its event");
        // Delays are checked only once the text is complete, because ChangeFault weighs a delay
        // with every change due by its time, including changes given further down.
        CheckDelays();
        return std::move(description_);
    }

  private:
    static void Need(const std::vector<std::string_view>& f, std::size_t least, std::size_t most) {
        if (f.size() < least || f.size() > most) throw LineError("wrong number of fields");
    }
    static std::string_view Optional(const std::vector<std::string_view>& f, std::size_t i) {
        return i < f.size() ? f[i] : std::string_view();
    }
    EventDescription& CurrentEvent() {
        if (event_ == nullptr) throw LineError("no event before this line");
        return *event_;
    }
    void Channel(const std::vector<std::string_view>& f);
    void Service(const std::vector<std::string_view>& f);
    void Following(const std::vector<std::string_view>& f);
    void Event(const std::vector<std::string_view>& f);
    void Change(const std::vector<std::string_view>& f);
    void Detail(std::string_view kind, const std::vector<std::string_view>& f);
    // A delay moves the programmes after it and stretches or shortens the one before: one that
    // leaves a broadcast no tables could carry is refused with its line.
    void CheckDelays() const;

    BroadcastDescription description_;
    int number_ = 0;                // of the line being read
    std::vector<int> changeLines_;  // of each change
    ServiceSchedule* service_ = nullptr;
    EventDescription* event_ = nullptr;
    bool replacing_ = false;  // the next event is the last change's replacement
};

void Parser::Line(int number, const std::vector<std::string_view>& f) {
    number_ = number;
    const std::string_view kind = f[0];
    if (kind == "channel") {
        Channel(f);
    } else if (kind == "service") {
        Service(f);
    } else if (kind == "following") {
        Following(f);
    } else if (kind == "event") {
        Event(f);
    } else if (kind == "change") {
        Change(f);
    } else if (kind == "item" || kind == "genre" || kind == "video" || kind == "audio" ||
               kind == "undefined") {
        // These describe the current event, so they fail unless an event line came after the last
        // channel, service or change line.
        Detail(kind, f);
    } else {
        throw LineError("unknown record \"" + std::string(kind) + "\"");
    }
}

void Parser::Channel(const std::vector<std::string_view>& f) {
    Need(f, 5, 5);
    ChannelBroadcast& c = description_.channels.emplace_back();
    c.channel = Number(f[1], 0xFFFFFFFF);
    c.transport_stream_id = static_cast<std::uint16_t>(Number(f[2], 0xFFFF));
    c.original_network_id = static_cast<std::uint16_t>(Number(f[3], 0xFFFF));
    c.ts_name = Text(f[4]);
    for (std::size_t i = 0; i + 1 < description_.channels.size(); ++i) {
        if (description_.channels[i].channel == c.channel) throw LineError("channel given twice");
    }
    service_ = nullptr;
    event_ = nullptr;
}

void Parser::Service(const std::vector<std::string_view>& f) {
    Need(f, 4, 4);
    if (description_.channels.empty()) throw LineError("service before any channel");
    ChannelBroadcast& c = description_.channels.back();
    const auto id = static_cast<std::uint16_t>(Number(f[1], 0xFFFF));
    if (c.FindService(id) != nullptr) throw LineError("service given twice");
    service_ = &c.services.emplace_back();
    service_->service_id = id;
    service_->service_type = static_cast<std::uint8_t>(Number(f[2], 0xFF));
    service_->name = Text(f[3]);
    event_ = nullptr;
}

void Parser::Following(const std::vector<std::string_view>& f) {
    Need(f, 2, 3);
    if (service_ == nullptr) throw LineError("following before any service");
    const std::string_view kind = f[1];
    // late needs its seconds, at most one day; missing and empty take none, and any other
    // combination is refused.
    if (kind == "late" && f.size() == 3) {
        service_->following = FollowingSection::kLate;
        service_->following_late_seconds = Number(f[2], 86400);
    } else if (kind == "missing" && f.size() == 2) {
        service_->following = FollowingSection::kMissing;
    } else if (kind == "empty" && f.size() == 2) {
        service_->following = FollowingSection::kEmpty;
    } else {
        throw LineError("bad following \"" + std::string(kind) + "\"");
    }
}

void Parser::Event(const std::vector<std::string_view>& f) {
    Need(f, 5, 6);
    EventDescription e;
    e.event_id = static_cast<std::uint16_t>(Number(f[1], 0xFFFF));
    e.start = Time(f[2]);
    // 99:59:59 is the longest duration whose hours fit two BCD digits; 100 hours or more is
    // refused.
    e.duration_seconds = Number(f[3], 99 * 3600 + 59 * 60 + 59);
    e.name = Text(f[4]);
    e.text = Text(Optional(f, 5));
    // After a replace change the event becomes that change's replacement instead of joining the
    // service, so the service, id and order checks do not apply, and the detail lines that follow
    // fill in the replacement.
    if (replacing_) {
        replacing_ = false;
        event_ = &(description_.changes.back().replacement = std::move(e));
        return;
    }
    if (service_ == nullptr) throw LineError("event before any service");
    // Ids must be unique within the service, and starts may repeat but never go back before an
    // earlier event's start.
    for (const EventDescription& other : service_->events) {
        if (other.event_id == e.event_id) throw LineError("event_id given twice");
        if (ToTimeValue(other.start) > ToTimeValue(e.start))
            throw LineError("events out of start order");
    }
    event_ = &service_->events.emplace_back(std::move(e));
}

void Parser::Change(const std::vector<std::string_view>& f) {
    Need(f, 6, 7);
    // Another change before the replacement's event would leave that replacement empty.
    if (replacing_) throw LineError("replace without its event");
    ScheduleChange c;
    c.at = Time(f[1]);
    c.channel = Number(f[2], 0xFFFFFFFF);
    c.service_id = static_cast<std::uint16_t>(Number(f[3], 0xFFFF));
    c.event_id = static_cast<std::uint16_t>(Number(f[4], 0xFFFF));
    const std::string_view kind = f[5];
    if (kind == "move" && f.size() == 7) {
        c.kind = ChangeKind::kMove;
        c.new_start = Time(f[6]);
    } else if (kind == "resize" && f.size() == 7) {
        c.kind = ChangeKind::kResize;
        c.new_duration_seconds = Number(f[6], 99 * 3600 + 59 * 60 + 59);
    } else if (kind == "delay" && f.size() == 7) {
        c.kind = ChangeKind::kDelay;
        c.delay_seconds = SignedNumber(f[6], 99 * 3600 + 59 * 60 + 59);
    } else if (kind == "undefine" && f.size() == 7) {
        c.kind = ChangeKind::kUndefine;
        c.undefine_start = StartOrDuration(f[6]);
    } else if (kind == "replace" && f.size() == 6) {
        c.kind = ChangeKind::kReplace;
        replacing_ = true;
    } else {
        throw LineError("bad change \"" + std::string(kind) + "\"");
    }
    description_.changes.push_back(std::move(c));
    // Kept parallel to changes so that a refused delay names its own line.
    changeLines_.push_back(number_);
    // event_ may point into the last replacement, which push_back can move, and detail lines must
    // not attach across a change line.
    event_ = nullptr;
}

void Parser::CheckDelays() const {
    for (std::size_t i = 0; i < description_.changes.size(); ++i) {
        if (description_.changes[i].kind != ChangeKind::kDelay) continue;
        // ChangeFault reports only what the delay itself makes wrong, so an overlap already
        // present without it does not refuse the delay.
        const std::string fault = ChangeFault(description_, i);
        if (!fault.empty()) throw LineError("the delay leaves " + fault, changeLines_[i]);
    }
}

void Parser::Detail(std::string_view kind, const std::vector<std::string_view>& f) {
    EventDescription& e = CurrentEvent();
    if (kind == "undefined") {
        Need(f, 2, 2);
        (StartOrDuration(f[1]) ? e.start_undefined : e.duration_undefined) = true;
    } else if (kind == "item") {
        Need(f, 3, 3);
        e.extended_items.push_back({Text(f[1]), Text(f[2])});
    } else if (kind == "genre") {
        Need(f, 3, 5);
        EventGenre g;
        g.level1 = static_cast<std::uint8_t>(Number(f[1], 0xF));
        g.level2 = static_cast<std::uint8_t>(Number(f[2], 0xF));
        if (f.size() == 5) {
            g.user1 = static_cast<std::uint8_t>(Number(f[3], 0xF));
            g.user2 = static_cast<std::uint8_t>(Number(f[4], 0xF));
        }
        e.genres.push_back(g);
    } else if (kind == "video") {
        Need(f, 3, 4);
        EventComponent c;
        c.stream_content = static_cast<std::uint8_t>(Number(f[1], 0xF));
        c.component_type = static_cast<std::uint8_t>(Number(f[2], 0xFF));
        c.text = Text(Optional(f, 3));
        // A later video or audio line replaces the earlier one, while genre and item lines
        // accumulate.
        e.component = c;
    } else {
        Need(f, 3, 4);
        EventAudio a;
        a.component_type = static_cast<std::uint8_t>(Number(f[1], 0xFF));
        a.sampling_rate = static_cast<std::uint8_t>(Number(f[2], 0x7));
        a.text = Text(Optional(f, 3));
        e.audio = a;
    }
}

}  // namespace

// Lines end at LF with a trailing CR dropped and are counted from 1, skipped lines included, so
// reported numbers match the text.
std::optional<BroadcastDescription> ParseBroadcastDescription(std::string_view utf8,
                                                              DescriptionError* error) {
    Parser parser;
    int number = 0;
    try {
        std::size_t from = 0;
        while (from < utf8.size()) {
            std::size_t end = utf8.find('\n', from);
            if (end == std::string_view::npos) end = utf8.size();
            std::string_view line = utf8.substr(from, end - from);
            from = end + 1;
            ++number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line[0] == '#') continue;
            parser.Line(number, SplitFields(line));
        }
        // An error from Take that names no line is reported with the number one past the last
        // line.
        ++number;
        return parser.Take();
    } catch (const LineError& e) {
        if (error != nullptr)
            *error = {e.line != 0 ? e.line : number, platform::Utf8ToWide(e.what())};
        return std::nullopt;
    }
}

std::optional<BroadcastDescription> LoadBroadcastDescription(const std::wstring& path,
                                                             DescriptionError* error) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, &bytes)) {
        if (error != nullptr) *error = {0, L"cannot read " + path};
        return std::nullopt;
    }
    return ParseBroadcastDescription(bytes, error);
}

}  // namespace broadcast_sim
