/*
 * Turns sync messages and pairing records into JSON text and back. One field table per record,
 * syncfields::fields, serves both directions: it is called with a FieldWriter, which emits members
 * through the writeValue overloads, or with a FieldReader, which looks them up on the tape and
 * hands them to the readValue overloads. Encoding visits the payload variant and checks the writer
 * for failure once, at the end. Decoding parses the text to a tape, finds the one known case name,
 * and jumps through kCaseReaders to the reader for that variant index. ReadContext carries the
 * path and the first error through all reading.
 */
#include "sync/model/SyncMessageCodec.h"

#include "sync/model/JsonTape.h"
#include "sync/model/JsonWriter.h"
#include "sync/model/SyncRecordFields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace orvelo {

namespace {

using syncfields::BarePayload;
using syncfields::Record;
using Index = JsonTape::Index;
using Kind = JsonTape::Kind;

const QString kInvalidNumberOfKeys = QStringLiteral("Invalid number of keys found, expected one.");
// The member that wraps a case's payload, as in {"hello":{"_0":{...}}}.
constexpr const char* kPayloadName = "_0";

// ---- Writing

void writeValue(JsonWriter& out, qint64 value) { out.integer(value); }
void writeValue(JsonWriter& out, quint16 value) { out.integer(value); }
void writeValue(JsonWriter& out, double value) { out.number(value); }
void writeValue(JsonWriter& out, bool value) { out.boolean(value); }
void writeValue(JsonWriter& out, const QString& value) { out.text(value); }
// Bytes go out as a JSON string of UTF-8 text, so a JSON document held in a QByteArray is embedded
// escaped, as a string and not as a nested object. Invalid UTF-8 makes the writer fail.
void writeValue(JsonWriter& out, const QByteArray& value) { out.utf8Text(value); }
void writeValue(JsonWriter& out, SyncRole value) { out.text(rawValue(value)); }

void writeValue(JsonWriter& out, const QStringList& list) {
    out.beginArray();
    for (const QString& text : list) out.text(text);
    out.endArray();
}

// The relay command's own JSON form, two levels deep.
void writeValue(JsonWriter& out, const QJsonValue& value) {
    // Calls itself for members and elements, so the stack grows with the value's depth. That suits
    // the shallow values this side builds itself; a peer's text is read from the tape instead.
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out.beginObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            out.name(member.key().toStdString());
            writeValue(out, member.value());
        }
        out.endObject();
        break;
    }
    case QJsonValue::Array: {
        out.beginArray();
        for (const QJsonValue& element : value.toArray()) writeValue(out, element);
        out.endArray();
        break;
    }
    case QJsonValue::Bool: out.boolean(value.toBool()); break;
    case QJsonValue::String: out.text(value.toString()); break;
    case QJsonValue::Double:
        // toInteger gives its fallback for anything but a whole number in range (though not
        // for NaN): an integer keeps all 64 bits, anything else is a number.
        if (!std::isfinite(value.toDouble())) {
            out.number(value.toDouble());  // refused
        } else if (value.toInteger(0) == value.toInteger(1)) {
            // Two different fallbacks tell a real result from a missing one: 7 gives 7 and 7,
            // while 1.5 gives 0 and 1 and goes on to the branch below.
            out.integer(value.toInteger());
        } else {
            out.number(value.toDouble());
        }
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.null(); break;
    }
}

void writeValue(JsonWriter& out, const OSCCommand& command) { writeValue(out, QJsonValue(command.toJson())); }

// Declared ahead of the list overload, whose elements may be records that hold lists in turn.
template <Record R>
void writeValue(JsonWriter& out, const R& record);

template <typename T>
void writeValue(JsonWriter& out, const std::vector<T>& list) {
    out.beginArray();
    for (const T& element : list) writeValue(out, element);
    out.endArray();
}

// The writing counterpart of FieldReader. Both offer required() and optional() with matching
// parameters, so that one field table can be run with either; a change to one signature needs the
// same change in the other.
class FieldWriter {
public:
    explicit FieldWriter(JsonWriter& out) : out_(out) {}

    template <typename T>
    void required(const char* name, const T& field) {
        out_.name(name);
        writeValue(out_, field);
    }
    // Written only when it holds a value; never as null.
    template <typename T>
    void optional(const char* name, const std::optional<T>& field) {
        if (field) required(name, *field);
    }

private:
    JsonWriter& out_;
};

template <Record R>
void writeValue(JsonWriter& out, const R& record) {
    // Members come out in the order in which the field table names them, because the writer emits
    // at every call.
    out.beginObject();
    FieldWriter writer(out);
    // The field tables serve reading too, hence non-const; the writer only reads them.
    syncfields::fields(writer, const_cast<R&>(record));
    out.endObject();
}

// Three shapes are possible. A bare payload puts its single value directly under "_0", a record
// puts an object there, and a type without members leaves the case's object empty. The bare test
// comes first because such a payload is also a non-empty type. readCase makes the same choice and
// must stay in step.
template <typename Payload>
void writePayload(JsonWriter& out, const Payload& payload) {
    out.beginObject();
    if constexpr (BarePayload<Payload>) {
        out.name(kPayloadName);
        writeValue(out, syncfields::bareValue(const_cast<Payload&>(payload)));
    } else if constexpr (!std::is_empty_v<Payload>) {
        out.name(kPayloadName);
        writeValue(out, payload);
    }
    out.endObject();
}

// One check at the end is enough because the writer's failure flag is never cleared; the partial
// text is dropped. take() moves the buffer out, so the writer is finished with afterwards.
std::optional<QByteArray> finished(JsonWriter& out) {
    if (out.failed()) return std::nullopt;
    return out.take();
}

// ---- Reading

struct ReadContext {
    const JsonTape& tape;
    QString path;  // where the reader is, for the error ("hello._0.build")
    QString error;

    // Keeps the first error, which is the most precise one, and ignores later ones. It returns
    // false so that a reader can report and give up in one statement. With the path
    // "hello._0.build" and "is missing." the error reads: "hello._0.build" is missing.
    bool fail(const QString& what) {
        if (error.isEmpty()) error = path.isEmpty() ? what : QStringLiteral("\"%1\" %2").arg(path, what);
        return false;
    }
};

// Extends the context's path for as long as it lives.
class PathStep {
public:
    // The length is noted before the path grows, so the destructor can cut it back to exactly that
    // point. Steps must therefore end in reverse order, as scoped locals do. List positions join
    // without a dot: "files" and "[2]" give "files[2]".
    PathStep(ReadContext& context, const QString& step) : context_(context), length_(context.path.size()) {
        if (!context.path.isEmpty() && !step.startsWith(u'[')) context.path += u'.';
        context.path += step;
    }
    ~PathStep() { context_.path.truncate(length_); }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;

private:
    ReadContext& context_;
    qsizetype length_;
};

// The value of the object's member `name`; none when absent. A name repeated is refused.
std::optional<Index> memberOf(ReadContext& context, Index object, const char* name, bool& repeated) {
    std::optional<Index> found;
    repeated = false;
    context.tape.forEachMember(object, [&](Index key, Index value) {
        if (!context.tape.textEquals(key, name)) return;
        if (found) repeated = true;
        found = value;
    });
    return found;
}

// Records hold lists of records and lists are read element by element: declared ahead.
template <Record R>
bool readValue(ReadContext& context, Index node, R& out);

// The kind is tested first because numberText is meant for number nodes. The value is taken from
// the written digits and not by way of a double, so 9007199254740993 arrives unrounded; 2e3 is
// accepted as 2000.
bool readValue(ReadContext& context, Index node, qint64& out) {
    const JsonTape& tape = context.tape;
    const std::optional<qint64> value =
        tape.kind(node) == Kind::number ? wholeNumberOf(tape.numberText(node)) : std::nullopt;
    if (!value) return context.fail(QStringLiteral("must be a whole number within 64 bits."));
    out = *value;
    return true;
}

bool readValue(ReadContext& context, Index node, quint16& out) {
    const JsonTape& tape = context.tape;
    const std::optional<qint64> value =
        tape.kind(node) == Kind::number ? wholeNumberOf(tape.numberText(node)) : std::nullopt;
    // Checked at 64 bits before narrowing: a cast alone would turn 65536 into port 0.
    if (!value || *value < 0 || *value > std::numeric_limits<quint16>::max()) {
        return context.fail(QStringLiteral("must be a port number from 0 to 65535."));
    }
    out = static_cast<quint16>(*value);
    return true;
}

bool readValue(ReadContext& context, Index node, double& out) {
    const JsonTape& tape = context.tape;
    const std::optional<double> value =
        tape.kind(node) == Kind::number ? finiteNumberOf(tape.numberText(node)) : std::nullopt;
    if (!value) return context.fail(QStringLiteral("must be a finite number."));
    out = *value;
    return true;
}

bool readValue(ReadContext& context, Index node, bool& out) {
    if (context.tape.kind(node) != Kind::boolean) return context.fail(QStringLiteral("must be true or false."));
    out = context.tape.boolean(node);
    return true;
}

bool readValue(ReadContext& context, Index node, QString& out) {
    if (context.tape.kind(node) != Kind::string) return context.fail(QStringLiteral("must be a string."));
    out = context.tape.text(node);
    return true;
}

// Takes the decoded UTF-8 as it is, sparing a large text the trip through UTF-16 that the QString
// overload makes.
bool readValue(ReadContext& context, Index node, QByteArray& out) {
    if (context.tape.kind(node) != Kind::string) return context.fail(QStringLiteral("must be a string."));
    out = context.tape.utf8(node);
    return true;
}

bool readValue(ReadContext& context, Index node, SyncRole& out) {
    const std::optional<SyncRole> role =
        context.tape.kind(node) == Kind::string ? syncRoleFromRawValue(context.tape.text(node)) : std::nullopt;
    if (!role) return context.fail(QStringLiteral("must be \"primary\" or \"backup\"."));
    out = *role;
    return true;
}

template <typename T>
bool readList(ReadContext& context, Index node, std::vector<T>& out) {
    if (context.tape.kind(node) != Kind::array) return context.fail(QStringLiteral("must be an array."));
    out.clear();
    bool ok = true;
    // forEachElement cannot be stopped early, so after a failure the remaining elements are passed
    // over by the test of `ok`.
    context.tape.forEachElement(node, [&](Index element) {
        if (!ok) return;
        // The size is read before the new element is added, which makes the step zero-based: the
        // first element is "[0]". After a failure `out` still holds the elements read so far,
        // including the one that failed.
        const PathStep step(context, QStringLiteral("[%1]").arg(out.size()));
        ok = readValue(context, element, out.emplace_back());
    });
    return ok;
}

bool readValue(ReadContext& context, Index node, QStringList& out) {
    // Read into a vector, as readList needs, and handed over only when the whole list was good.
    std::vector<QString> texts;
    if (!readList(context, node, texts)) return false;
    out = QStringList(texts.begin(), texts.end());
    return true;
}

template <typename T>
bool readValue(ReadContext& context, Index node, std::vector<T>& out) {
    return readList(context, node, out);
}

bool isCommandCaseName(const QString& name) {
    for (int c = 0; c < OSCCommand::kCaseCount; ++c) {
        const std::string_view caseName = OSCCommand::nameOf(static_cast<OSCCommand::Case>(c));
        if (name == QLatin1StringView(caseName.data(), qsizetype(caseName.size()))) return true;
    }
    return false;
}

// One value as the command's reader sees it: containers only by their kind, since it looks
// no deeper than the "_0" of a case's object.
std::optional<QJsonValue> shallowValue(ReadContext& context, Index node) {
    const JsonTape& tape = context.tape;
    switch (tape.kind(node)) {
    // The contents are left out: [[1,2],3] becomes an empty array.
    case Kind::object: return QJsonValue(QJsonObject());
    case Kind::array: return QJsonValue(QJsonArray());
    case Kind::string: return QJsonValue(tape.text(node));
    case Kind::boolean: return QJsonValue(tape.boolean(node));
    case Kind::null: return QJsonValue(QJsonValue::Null);
    // Whole numbers are tried first so that they keep all 64 bits; 12.5 then falls to the double,
    // and 1e400 fits neither and is an error.
    case Kind::number:
        if (const std::optional<qint64> whole = wholeNumberOf(tape.numberText(node))) return QJsonValue(*whole);
        if (const std::optional<double> number = finiteNumberOf(tape.numberText(node))) return QJsonValue(*number);
        context.fail(QStringLiteral("holds a number no double can hold."));
        return std::nullopt;
    }
    return std::nullopt;
}

// The members of the relay command that its reader looks at (each case-named member and the
// "_0" of its object) copied into Qt's JSON types; nothing here follows a peer's nesting.
std::optional<QJsonObject> commandObject(ReadContext& context, Index node) {
    const JsonTape& tape = context.tape;
    QJsonObject command;
    bool ok = true;
    tape.forEachMember(node, [&](Index key, Index value) {
        const QString name = tape.text(key);
        // Members that name no command are ignored. The test of `ok` makes the rest of the walk
        // idle after a failure.
        if (!ok || !isCommandCaseName(name)) return;
        // A repeat has to be caught here, since inserting into a QJsonObject would silently
        // replace the first value. Two different command names are both copied and left to
        // OSCCommand::fromJson.
        if (command.contains(name)) {
            ok = context.fail(kInvalidNumberOfKeys);
            return;
        }
        std::optional<QJsonValue> copy;
        if (tape.kind(value) == Kind::object) {
            const PathStep step(context, name);
            bool repeated = false;
            const std::optional<Index> payload = memberOf(context, value, kPayloadName, repeated);
            QJsonObject body;
            if (repeated) {
                ok = context.fail(QStringLiteral("has \"_0\" twice."));
                return;
            }
            // Without a "_0" the body stays empty. Other members of the case's object are not
            // copied, so their content has no effect on the command.
            if (payload) {
                const PathStep payloadStep(context, QLatin1StringView(kPayloadName));
                const std::optional<QJsonValue> payloadValue = shallowValue(context, *payload);
                if (!payloadValue) {
                    ok = false;
                    return;
                }
                body.insert(QLatin1StringView(kPayloadName), *payloadValue);
            }
            copy = QJsonValue(body);
        } else {
            copy = shallowValue(context, value);
        }
        if (!copy) {
            ok = false;
            return;
        }
        command.insert(name, *copy);
    });
    if (!ok) return std::nullopt;
    return command;
}

bool readValue(ReadContext& context, Index node, OSCCommand& out) {
    if (context.tape.kind(node) != Kind::object) return context.fail(QStringLiteral("must be an object."));
    const std::optional<QJsonObject> object = commandObject(context, node);
    if (!object) return false;
    QString problem;
    // The command's reader supplies its own wording; fail() puts the path to the command in front
    // of it.
    const std::optional<OSCCommand> command = OSCCommand::fromJson(*object, problem);
    if (!command) return context.fail(problem);
    out = *command;
    return true;
}

// Reads one object's fields as the field table asks for them. The first failure sets ok_ to false
// and turns every later call into a no-op, so the table needs no checks between fields and the
// caller asks ok() once at the end.
class FieldReader {
public:
    FieldReader(ReadContext& context, Index object) : context_(context), object_(object) {}

    template <typename T>
    void required(const char* name, T& field) {
        if (!ok_) return;
        // The step is taken before the lookup so that a missing or repeated member is reported
        // under its own name.
        const PathStep step(context_, QLatin1StringView(name));
        const std::optional<Index> node = member(name);
        // member() has already reported a repeat; without this return the field would be read even
        // so, and a success would set ok_ back to true.
        if (!ok_) return;
        if (!node || context_.tape.kind(*node) == Kind::null) {
            ok_ = context_.fail(QStringLiteral("is missing."));
            return;
        }
        ok_ = readValue(context_, *node, field);
    }

    // Absent and null both read as no value.
    template <typename T>
    void optional(const char* name, std::optional<T>& field) {
        if (!ok_) return;
        const PathStep step(context_, QLatin1StringView(name));
        const std::optional<Index> node = member(name);
        // Cleared first, and filled only from a value read in full, so neither an earlier value
        // nor half of a bad one is left behind.
        field.reset();
        if (!ok_ || !node || context_.tape.kind(*node) == Kind::null) return;
        T value{};
        ok_ = readValue(context_, *node, value);
        if (ok_) field = std::move(value);
    }

    bool ok() const { return ok_; }

private:
    std::optional<Index> member(const char* name) {
        bool repeated = false;
        const std::optional<Index> node = memberOf(context_, object_, name, repeated);
        // A repeated member is refused for optional fields as well, since which of the two values
        // counts would otherwise depend on the order of the walk.
        if (repeated) ok_ = context_.fail(QStringLiteral("appears more than once."));
        return node;
    }

    ReadContext& context_;
    Index object_;
    bool ok_ = true;
};

template <Record R>
bool readValue(ReadContext& context, Index node, R& out) {
    if (context.tape.kind(node) != Kind::object) return context.fail(QStringLiteral("must be an object."));
    // Only names that the field table asks for are looked up, so a record with additional members
    // still reads.
    FieldReader reader(context, node);
    syncfields::fields(reader, out);
    return reader.ok();
}

// Reads a case's payload from the object that stands for the case.
template <std::size_t I>
bool readCase(ReadContext& context, Index caseObject, SyncMessage& message) {
    using Payload = std::variant_alternative_t<I, SyncMessage::Payload>;
    // The payload is built apart and moved into the message only on success, so a failed read
    // leaves the message as it was. For a type without members the case's object is accepted
    // whatever it holds.
    Payload payload{};
    FieldReader reader(context, caseObject);
    if constexpr (BarePayload<Payload>) {
        reader.required(kPayloadName, syncfields::bareValue(payload));
    } else if constexpr (!std::is_empty_v<Payload>) {
        reader.required(kPayloadName, payload);
    }
    if (!reader.ok()) return false;
    message.payload.template emplace<I>(std::move(payload));
    return true;
}

using CaseReader = bool (*)(ReadContext&, Index, SyncMessage&);

template <std::size_t... I>
constexpr std::array<CaseReader, sizeof...(I)> caseReaders(std::index_sequence<I...>) {
    return {&readCase<I>...};
}

constexpr auto kCaseReaders = caseReaders(std::make_index_sequence<SyncMessage::kCaseCount>());

std::optional<std::size_t> caseIndexOf(const JsonTape& tape, Index key) {
    for (std::size_t c = 0; c < SyncMessage::kCaseCount; ++c) {
        if (tape.textEquals(key, caseNameAt(c))) return c;
    }
    return std::nullopt;
}

std::optional<JsonTape> parseObject(QByteArrayView json, QString& error) {
    std::optional<JsonTape> tape = JsonTape::parse(json, &error);
    // Valid JSON such as [1] is refused here, because the callers go on to walk the root as an
    // object's members. The returned tape still refers to the bytes of `json`.
    if (tape && tape->kind(JsonTape::root()) != Kind::object) {
        error = QStringLiteral("The text is not a JSON object.");
        return std::nullopt;
    }
    return tape;
}

// Copies the problem out only when there is no result and the caller passed somewhere to put it; a
// null `error` is allowed.
template <typename T>
std::optional<T> reported(std::optional<T> result, const QString& problem, QString* error) {
    if (!result && error) *error = problem;
    return result;
}

}  // namespace

std::optional<QByteArray> encodeSyncMessage(const SyncMessage& message) {
    JsonWriter out;
    out.beginObject();
    out.name(caseName(message));
    // The visit picks writePayload for the alternative held, while caseName takes the member name
    // from the same variant's index, so name and payload agree.
    std::visit([&out](const auto& payload) { writePayload(out, payload); }, message.payload);
    out.endObject();
    return finished(out);
}

std::optional<SyncMessage> decodeSyncMessage(QByteArrayView json, QString* error) {
    QString problem;
    const std::optional<JsonTape> tape = parseObject(json, problem);
    if (!tape) return reported<SyncMessage>(std::nullopt, problem, error);

    std::optional<std::size_t> found;
    Index caseObject = 0;
    int caseMembers = 0;
    // Unknown members are passed over and known case names counted. {"hello":{...},"x":1} counts
    // one and goes on; an empty object counts none, and two cases or one case twice count two, all
    // of which are refused.
    tape->forEachMember(JsonTape::root(), [&](Index key, Index value) {
        if (const std::optional<std::size_t> index = caseIndexOf(*tape, key)) {
            found = index;
            caseObject = value;
            ++caseMembers;
        }
    });
    if (caseMembers != 1) return reported<SyncMessage>(std::nullopt, kInvalidNumberOfKeys, error);

    // Past the count check `found` is set. The path starts with the case's name, so that errors
    // inside read like "hello._0.build".
    ReadContext context{*tape, QString::fromLatin1(caseNameAt(*found)), {}};
    if (tape->kind(caseObject) != Kind::object) {
        context.fail(QStringLiteral("must be an object."));
        return reported<SyncMessage>(std::nullopt, context.error, error);
    }
    SyncMessage message;
    if (!kCaseReaders[*found](context, caseObject, message)) {
        return reported<SyncMessage>(std::nullopt, context.error, error);
    }
    return message;
}

std::optional<QByteArray> encodeSyncPairing(const SyncPairing& pairing) {
    JsonWriter out;
    // A pairing is a plain record at the root, with neither a case name nor "_0" around it.
    writeValue(out, pairing);
    return finished(out);
}

std::optional<SyncPairing> decodeSyncPairing(QByteArrayView json, QString* error) {
    QString problem;
    const std::optional<JsonTape> tape = parseObject(json, problem);
    if (!tape) return reported<SyncPairing>(std::nullopt, problem, error);
    // The path starts empty: a field's error begins with the field's own name, and an error about
    // the root itself has no path before it.
    ReadContext context{*tape, {}, {}};
    SyncPairing pairing;
    if (!readValue(context, JsonTape::root(), pairing))
        return reported<SyncPairing>(std::nullopt, context.error, error);
    return pairing;
}

}  // namespace orvelo
