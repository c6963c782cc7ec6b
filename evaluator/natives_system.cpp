// The natives that talk to the operating system: wait, the environment,
// now, call, size? and browse; and the group's registration.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/date.h"
#include "datatypes/file.h"
#include "datatypes/map.h"
#include "datatypes/string_buffer.h"
#include "evaluator/actions.h"
#include "evaluator/natives.h"
#include "evaluator/natives_system.h"
#include "evaluator/natives_system_support.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/bytes/browse.h"
#include "services/bytes/environment.h"
#include "services/bytes/process.h"
#include "services/bytes/simple_io.h"
#include "services/lexer.h"

namespace zep::natives {

using namespace system;

namespace {

// Writes the result through the setter into the base slot, then keep_first leaves that cell as the
// call's only value, as the other natives here do.
void set_result(void (*set)(Cell*)) {
    set(stack::base());
    stack::keep_first();
}

// A text handed to the system must not hold the code point 0, which would
// cut it short: script invalid-arg with the value.
std::string system_text(const std::string& text, const Cell* value) {
    // A std::string can hold a 0 byte at which a C string would end: "a\0b" would reach the system
    // as "a". It is refused instead of being silently cut.
    if (text.find('\0') != std::string::npos)
        error::fire(error::Category::script, "invalid-arg", value);
    return text;
}

// True for a path that names a directory: ending in / or \, being . or ..,
// or ending in /. or /..
bool names_directory(const std::string& path) {
    // An empty path names nothing. "dir/" and "a\\" match by their last character, "." and ".." as
    // a whole, "a/." and "a/.." by their ending; "a.." matches none of these.
    if (path.empty()) return false;
    char last = path.back();
    if (last == '/' || last == '\\') return true;
    auto ends_with = [&](const char* end) {
        size_t n = std::char_traits<char>::length(end);
        return path.size() >= n && path.compare(path.size() - n, n, end) == 0;
    };
    return path == "." || path == ".." || ends_with("/.") || ends_with("/..");
}

// One stream of a call: the target's kind and contents.
call::Stream stream_of(const Cell* target, bool is_input) {
    // A null target (refinement not given) leaves the default stream. Output targets of string! or
    // binary! start empty here; their bytes are appended later by append_captured, so only an
    // input buffer is filled now.
    call::Stream stream;
    if (!target) return stream;
    switch (cell_type(target)) {
    case type_id::file:
        stream.kind = call::Stream::Kind::file;
        stream.path = system_text(file::to_local_cstring(target), target);
        break;
    case type_id::string:
    case type_id::binary:
        stream.kind = call::Stream::Kind::buffer;
        if (is_input) stream.bytes = bytes_of(target);
        break;
    default:
        error::fire(error::Category::script, "invalid-arg", target);
    }
    return stream;
}

// Appends captured output to a string! (decoded as UTF-8) or binary! target.
void append_captured(Cell* target, const std::string& bytes) {
    // A file target was written by the command itself, and empty output appends nothing. The
    // decoded value is built in a fresh stack slot and then appended to the target.
    if (!target || cell_type(target) == type_id::file || bytes.empty()) return;
    Cell* captured = stack::push_slot();
    value::set_none(captured);
    if (cell_type(target) == type_id::binary) {
        binary::load_at(reinterpret_cast<const unsigned char*>(bytes.data()), outside_length(bytes),
                        captured);
    } else {
        load_string(bytes, captured);
    }
    actions::dispatch_append(target, captured, -1, false, 1);
}

// The current time read once: the UTC date and seconds of the day, and the
// local zone.
struct Clock {
    // Packed by date::pack from the UTC year, month and day, with no zone.
    uint32_t utc_date;
    // Seconds since UTC midnight, with a fraction only when read precisely.
    double utc_seconds;
    // The local offset packed by platform::pack_zone.
    uint32_t zone;
};

Clock read_clock(bool precise) {
    // One CLOCK_REALTIME reading feeds both the UTC and the local breakdown, so the date and the
    // zone describe the same instant.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t seconds = ts.tv_sec;
    tm utc{}, local{};
    gmtime_r(&seconds, &utc);
    localtime_r(&seconds, &local);
    Clock clock;
    // tm_year counts from 1900 and tm_mon from 0. For example, tm_year 100 and tm_mon 0 give year
    // 2000, month 1.
    clock.utc_date = date::pack(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 0, false);
    clock.utc_seconds = utc.tm_hour * 3600.0 + utc.tm_min * 60.0 + utc.tm_sec;
    if (precise) clock.utc_seconds += static_cast<double>(ts.tv_nsec) / 1e9;
    // tm_gmtoff is the local offset from UTC in seconds.
    clock.zone = platform::pack_zone(local.tm_gmtoff);
    return clock;
}

} // namespace

// An optional callback that wait_for calls while sleeping. It answers whether it still has work;
// null means a plain sleep.
bool (*wait_hook)() = nullptr;

namespace {

// The monotonic clock keeps the deadline unaffected by changes to the wall clock.
double monotonic_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Sleeps, giving the wait hook a turn about every 33 ms while it has work.
void wait_for(double seconds) {
    // The deadline is fixed before the hook first runs, so time spent in the hook counts against
    // the wait.
    double deadline = monotonic_seconds() + seconds;
    // A single sleep covers the whole wait when there is no hook, when the duration is not
    // positive (NaN included, since !(seconds > 0) holds for it), or when the hook has no work.
    if (!wait_hook || !(seconds > 0) || !wait_hook()) return platform::sleep(seconds);
    for (;;) {
        double left = deadline - monotonic_seconds();
        if (left <= 0) return;
        // The wait is sliced: for 0.1 s, about three 0.033 s slices and then the remainder, with
        // the hook run after each slice.
        platform::sleep(left < 0.033 ? left : 0.033);
        // Once the hook reports no work, the rest of the wait is slept in one step.
        if (!wait_hook()) return platform::sleep(deadline - monotonic_seconds());
    }
}

} // namespace

void wait(bool check, const int32_t*) {
    Cell* value = arg(0);
    expect(check, "wait", value,
           number_types | mask_of({type_id::time, type_id::block, type_id::none}), "value");
    double seconds = 0;
    // Only integer!, float! and time! give a duration. block! and none! pass the type check but
    // raise invalid-arg here, as would any other kind reaching this point.
    switch (cell_type(value)) {
    case type_id::integer:
        seconds = value::integer_of(value);
        break;
    case type_id::float_:
    case type_id::time:
        seconds = value::double_of(value);
        break;
    default:
        error::fire(error::Category::script, "invalid-arg", value);
    }
    wait_for(seconds);
    set_result(value::set_none);
}

void set_env(bool check, const int32_t*) {
    expect(check, "set-env", arg(0), any_string_types | any_word_types, "var");
    expect(check, "set-env", arg(1), mask_of({type_id::string, type_id::none}), "value");
    std::string name = system_text(name_of(arg(0)), arg(0));
    // A none! value removes the variable and is handed to the system as a null text; a string!
    // value is refused if it holds a 0 byte.
    bool remove = cell_type(arg(1)) == type_id::none;
    std::string text = remove ? std::string() : system_text(string::utf8_of(arg(1)), arg(1));
    // The system refuses an empty name or one holding "=".
    if (name.empty() || name.find('=') != std::string::npos ||
        !platform::set_env(name.c_str(), remove ? nullptr : text.c_str()))
        error::fire(error::Category::script, "invalid-arg", arg(0));
    // The result is the value argument itself, string! or none!.
    stack::set_result_only(arg(1));
}

void get_env(bool check, const int32_t*) {
    expect(check, "get-env", arg(0), any_string_types | any_word_types, "var");
    std::string name = name_of(arg(0));
    // A name holding a 0 byte answers none! rather than raising, unlike set-env.
    const char* found = name.find('\0') == std::string::npos ? std::getenv(name.c_str()) : nullptr;
    if (!found) return set_result(value::set_none);
    set_string_result(found);
}

void list_env(bool, const int32_t*) {
    auto variables = os::list_env();
    // Two cells per variable, name then text, counted in 64 bits; at least 2 are reserved even
    // with no variables. Each part is loaded as a UTF-8 string! into the block, which then becomes
    // a map! in place, sized by the same count.
    uint64_t cells = uint64_t{variables.size()} * 2;
    Cell* pairs = block::push_new(static_cast<int32_t>(cells < 2 ? 2 : cells));
    for (const auto& [name, text] : variables) {
        for (const std::string* part : {&name, &text}) {
            string::load_in(reinterpret_cast<const unsigned char*>(part->data()),
                            static_cast<uint32_t>(part->size()), pairs, string::encoding::utf8);
        }
    }
    map::make_at(pairs, static_cast<uint32_t>(cells < 2 ? 2 : cells));
    stack::set_result_only(pairs);
}

void now(bool, const int32_t* refinements) {
    // Refinement positions in the order now declares them. utc lies outside the counting loop, so
    // it combines with any other refinement.
    enum { year, month, day, time, zone, date_only, weekday, yearday, precise, utc };
    int given = 0;
    // Among year through precise, only /time with /precise may be combined. Any other pair, such
    // as /year /month, raises bad-refines.
    for (int i = year; i <= precise; ++i) given += has_refinement(refinements, i) ? 1 : 0;
    bool time_and_precise =
        given == 2 && has_refinement(refinements, time) && has_refinement(refinements, precise);
    if (given > 1 && !time_and_precise) error::fire(error::Category::script, "bad-refines");

    Clock clock = read_clock(has_refinement(refinements, precise));
    // With /utc the zone is 0 and the time stays UTC. Otherwise normalize_time adjusts the seconds
    // for the zone and answers the day count the adjusted time falls on.
    uint32_t zone_bits = has_refinement(refinements, utc) ? 0 : clock.zone;
    double seconds = clock.utc_seconds;
    int64_t days = date::normalize_time(date::date_to_days(clock.utc_date), &seconds, zone_bits);
    Cell* out = stack::base();
    // /date answers the day alone, with no zone and no time.
    if (has_refinement(refinements, date_only)) {
        date::set_cell(out, date::days_to_date(days, 0, false), 0.0);
        stack::keep_first();
        return;
    }
    date::set_cell(out, date::days_to_date(days, zone_bits, true), seconds);
    struct Field {
        int refinement;
        int32_t field;
    };
    const Field fields[] = {{year, date::field::year}, {month, date::field::month},
                            {day, date::field::day},   {zone, date::field::zone},
                            {time, date::field::time}, {weekday, date::field::weekday}};
    // Fields are read from a copy of the full date because get_field writes its answer over out.
    Cell whole = *out;
    for (const Field& f : fields) {
        if (has_refinement(refinements, f.refinement)) date::get_field(&whole, f.field, out);
    }
    // /yearday answers the day's number within its year, taken from the packed date.
    if (has_refinement(refinements, yearday))
        value::set_integer(out, date::year_day(date::packed_of(&whole)));
    stack::keep_first();
}

void call(bool check, const int32_t* refinements) {
    enum { wait_, show, console, shell, input, output, error_ };
    Cell* command = arg(0);
    Cell* in = refinement_arg(refinements, input);
    Cell* out = refinement_arg(refinements, output);
    Cell* err = refinement_arg(refinements, error_);
    const TypeMask targets = mask_of({type_id::string, type_id::file, type_id::binary});
    expect(check, "call", command, mask_of({type_id::string, type_id::file}), "cmd");
    expect(check, "call", in, targets, "in");
    expect(check, "call", out, targets, "out");
    expect(check, "call", err, targets, "err");
    // An empty command, one at its tail, runs nothing and answers 0.
    if (string::is_at_tail(command)) {
        value::set_integer(stack::base(), 0);
        stack::keep_first();
        return;
    }
    call::Request request;
    request.command = system_text(local_path_of(command), command);
    request.wait = has_refinement(refinements, wait_);
    request.show = has_refinement(refinements, show);
    request.console = has_refinement(refinements, console);
    request.shell = has_refinement(refinements, shell);
    request.input = stream_of(in, true);
    request.output = stream_of(out, false);
    request.error = stream_of(err, false);
    // The command's status becomes the result. Captured output and error bytes are appended to
    // their targets only after run_command returns.
    int32_t status = call::run_command(request);
    append_captured(out, request.output.bytes);
    append_captured(err, request.error.bytes);
    value::set_integer(stack::base(), status);
    stack::keep_first();
}

void is_size(bool check, const int32_t*) {
    expect(check, "size?", arg(0), mask_of({type_id::file}), "file");
    std::string path = local_path_of(arg(0));
    // A path naming a directory, or holding a 0 byte, answers none!. So does a file that cannot be
    // opened or whose reported size is negative.
    if (names_directory(path) || path.find('\0') != std::string::npos)
        return set_result(value::set_none);
    // A named pipe is not opened (that would wait for a writer): its size
    // is unknown, 0, as for any file that is not regular.
    int64_t size = 0;
    if (!simple_io::is_named_pipe(path.c_str())) {
        int fd = simple_io::open(path.c_str(), simple_io::mode::read);
        if (fd < 0) return set_result(value::set_none);
        size = simple_io::size(fd);
        simple_io::close(fd);
    }
    if (size < 0) return set_result(value::set_none);
    // A size beyond the integer! range is given as a float!.
    if (size <= INT32_MAX) {
        value::set_integer(stack::base(), static_cast<int32_t>(size));
    } else {
        value::set_float(stack::base(), static_cast<double>(size));
    }
    stack::keep_first();
}

void browse(bool check, const int32_t*) {
    expect(check, "browse", arg(0), mask_of({type_id::url, type_id::file}), "url");
    std::string target = system_text(local_path_of(arg(0)), arg(0));
    browse::open(target);
    // browse answers unset once the target has been handed to browse::open.
    set_result(value::set_unset);
}

void register_system() {
    struct Native {
        int32_t index;
        Entry entry;
    };
    const Native natives[] = {
        {index::print, print},
        {index::prin, prin},
        {index::stats, stats},
        {index::dehex, dehex},
        {index::enhex, enhex},
        {index::uppercase, uppercase},
        {index::lowercase, lowercase},
        {index::debase, debase},
        {index::to_local_file, to_local_file},
        {index::wait, wait},
        {index::checksum, checksum},
        {index::enbase, enbase},
        {index::set_env, set_env},
        {index::get_env, get_env},
        {index::list_env, list_env},
        {index::now, now},
        {index::call, call},
        {index::is_size, is_size},
        {index::browse, browse},
        {index::compress, compress},
        {index::decompress, decompress},
        {index::recycle, recycle},
        {index::transcode, transcode},
    };
    // Binds each native of the group to its table index, including print, prin, stats and recycle
    // from the print natives.
    for (const Native& n : natives) set_entry(n.index, n.entry);
    // Installs the callback the lexer calls through run_callback.
    lexer::run_callback = run_lexer_callback;
}

} // namespace zep::natives
