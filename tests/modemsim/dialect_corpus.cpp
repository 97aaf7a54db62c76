/*
 * Reads JSON corpora of real modem answers into a TDialectCorpus: answers per command, sample SMS
 * PDUs with what they should decode to, and per-device records from ReadDevice. Get loads the
 * default file and the second file once and merges the second into the first, continuing each
 * command's answer positions. Text that stands for device output goes through Bytes, so each
 * character becomes one byte; names and settings go through Utf8. Load throws std::runtime_error
 * when a file cannot be opened or parsed.
 */
#include "tests/modemsim/dialect_corpus.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <tuple>

#ifndef ZELVITOR_DIALECTS_JSON
// Either path can be set at build time by defining the macro; a relative path is opened against
// the working directory.
#define ZELVITOR_DIALECTS_JSON "tests/data/dialects/real-answers.json"
#endif
#ifndef ZELVITOR_MORE_DIALECTS_JSON
#define ZELVITOR_MORE_DIALECTS_JSON "tests/data/dialects/more-answers.json"
#endif

namespace ModemSim {

namespace {

// Device output: each character below U+0100 is the byte of that value.
std::string Bytes(const QString& text)
{
    // U+00E9 becomes the single byte 0xE9 rather than UTF-8; only characters from U+0100 up, such
    // as U+20AC, go out as UTF-8 bytes.
    std::string out;
    for (const QChar c : text) {
        if (c.unicode() < 0x100)
            out += char(c.unicode());
        else
            out += QString(c).toUtf8().toStdString();
    }
    return out;
}

std::string Utf8(const QJsonValue& value)
{
    // A missing or non-string value gives an empty string.
    return value.toString().toUtf8().toStdString();
}

std::vector<std::string> Lines(const QJsonValue& value)
{
    std::vector<std::string> out;
    for (const QJsonValue& line : value.toArray())
        out.push_back(Bytes(line.toString()));
    return out;
}

// "final": OK when absent, none when null.
std::optional<std::string> Final(const QJsonObject& o)
{
    // Absent means the answer ends in OK; null means it has no final result at all.
    if (!o.contains("final"))
        return std::string("OK");
    if (o.value("final").isNull())
        return std::nullopt;
    return Bytes(o.value("final").toString());
}

TCorpusDevice ReadDevice(const QString& name, const QJsonObject& d)
{
    TCorpusDevice dev;
    dev.name = name.toStdString();
    dev.profile = Utf8(d.value("profile"));
    const QJsonObject set = d.value("profile_set").toObject();
    dev.pinState = Utf8(set.value("pin_state"));
    // Keys come in sorted order; each becomes "key = value", with booleans as 1 or 0 and other
    // values through QVariant's text form.
    for (const QString& key : set.keys()) {
        const QJsonValue v = set.value(key);
        if (key != "pin_state")
            dev.profileLines.push_back(key.toStdString() + " = " +
                                       (v.isBool() ? (v.toBool() ? "1" : "0") : v.toVariant().toString().toStdString()));
    }
    dev.charset = Utf8(d.value("charset"));
    dev.unsupportedFinal = Bytes(d.value("unsupported_final").toString());
    for (const QJsonValue& a : d.value("answers").toArray()) {
        const QJsonObject o = a.toObject();
        TDeviceAnswer answer;
        answer.cmd = Utf8(o.value("cmd"));
        // When both are present, "template" is used rather than "lines".
        answer.isTemplate = o.contains("template");
        answer.lines = Lines(o.value(answer.isTemplate ? "template" : "lines"));
        answer.final = Final(o);
        dev.answers.push_back(std::move(answer));
    }
    const QJsonObject sms = d.value("sms").toObject();
    const QJsonObject store = sms.value("store").toObject();
    // The object's keys come sorted; a plain device's first memory is SM.
    QStringList order = store.keys();
    // SM goes first and the other memories keep their sorted order.
    if (order.removeAll("SM") > 0)
        order.prepend("SM");
    for (const QString& key : order) {
        std::vector<std::tuple<int, int, std::string>> messages;
        for (const QJsonValue& m : store.value(key).toArray()) {
            const QJsonArray t = m.toArray();
            // Each message is a three-item array read as two numbers and a text; missing items
            // read as 0 or empty.
            messages.emplace_back(t.at(0).toInt(), t.at(1).toInt(), Utf8(t.at(2)));
        }
        dev.smsStore.emplace_back(key.toStdString(), std::move(messages));
    }
    const QJsonObject total = sms.value("total").toObject();
    for (const QString& key : total.keys())
        dev.smsTotal[key.toStdString()] = total.value(key).toInt();
    for (const QJsonValue& m : sms.value("mem_state").toArray())
        dev.smsMemState.push_back(Utf8(m));
    const QJsonObject folders = sms.value("folders").toObject();
    for (const QString& key : folders.keys())
        for (const QJsonValue& f : folders.value(key).toArray())
            dev.smsFolders[Utf8(f)] = key.toStdString();
    const QJsonObject pb = d.value("phonebook").toObject();
    dev.phonebookList = Bytes(pb.value("list").toString());
    dev.phonebookSelected = Utf8(pb.value("selected"));
    const QJsonObject memories = pb.value("memories").toObject();
    for (const QString& key : memories.keys()) {
        const QJsonObject m = memories.value(key).toObject();
        TDevicePhonebookMemory memory;
        // A missing max reads as 0.
        memory.max = m.value("max").toInt(0);
        for (const QJsonValue& e : m.value("entries").toArray())
            memory.entries.emplace_back(e.toArray().at(0).toInt(), Bytes(e.toArray().at(1).toString()));
        for (const QJsonValue& e : m.value("expect").toArray()) {
            const QJsonArray t = e.toArray();
            TDevicePhonebookMemory::TExpect expect;
            expect.index = t.at(0).toInt();
            // A null number leaves the expected number unset, not empty.
            if (!t.at(1).isNull())
                expect.number = Utf8(t.at(1));
            expect.name = Utf8(t.at(2));
            memory.expect.push_back(std::move(expect));
        }
        dev.phonebook.emplace_back(key.toStdString(), std::move(memory));
    }
    return dev;
}

}  // namespace

std::string TDialectCorpus::DefaultPath()
{
    return ZELVITOR_DIALECTS_JSON;
}

const TDialectCorpus& TDialectCorpus::Get()
{
    // Loaded once on the first call; if a load throws, the exception leaves Get and a later call
    // tries the load again.
    static const TDialectCorpus corpus = [] {
        TDialectCorpus c = Load(DefaultPath());
        c.Merge(Load(ZELVITOR_MORE_DIALECTS_JSON));
        return c;
    }();
    return corpus;
}

void TDialectCorpus::Merge(TDialectCorpus more)
{
    // Answers to a command the first file has follow its own.
    for (TCorpusAnswer& a : more.answers) {
        // Example: if the first file holds answers 0 to 2 for a command, the second file's answers
        // to it get 3, 4 and so on, because each one is appended before the next looks.
        int position = 0;
        for (const TCorpusAnswer& had : answers)
            if (had.command == a.command)
                position = std::max(position, had.position + 1);
        a.position = position;
        answers.push_back(std::move(a));
    }
    // A message key that both files have keeps the first file's entry; the second's duplicate is
    // dropped with `more`.
    messages.merge(more.messages);
    for (TCorpusDevice& d : more.devices)
        devices.push_back(std::move(d));
}

TDialectCorpus TDialectCorpus::Load(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A file that is not JSON yields a null document; a root that is not an object reads as empty,
    // giving an empty corpus.
    if (doc.isNull())
        throw std::runtime_error(path + ": " + error.errorString().toStdString());
    const QJsonObject root = doc.object();
    TDialectCorpus corpus;

    // Commands in the object's (sorted) order, answers in the file's.
    const QJsonObject byCommand = root.value("by_command").toObject();
    for (const QString& key : byCommand.keys()) {
        int position = 0;
        for (const QJsonValue& v : byCommand.value(key).toArray()) {
            const QJsonObject o = v.toObject();
            TCorpusAnswer answer;
            answer.command = key.toStdString();
            // Positions count from 0 per command, in the file's order.
            answer.position = position++;
            answer.lines = Lines(o.value("lines"));
            answer.final = Final(o);
            answer.device = Utf8(o.value("device"));
            answer.src = Utf8(o.value("src"));
            corpus.answers.push_back(std::move(answer));
        }
    }
    const QJsonObject messages = root.value("messages").toObject();
    for (const QString& key : messages.keys()) {
        const QJsonObject m = messages.value(key).toObject();
        const QJsonObject expect = m.value("expect").toObject();
        TCorpusMessage message;
        message.pdu = Utf8(m.value("pdu"));
        message.number = Utf8(expect.value("number"));
        // A null text leaves the expected text unset.
        if (!expect.value("text").isNull())
            message.text = Utf8(expect.value("text"));
        message.kind = Utf8(expect.value("kind"));
        corpus.messages[key.toStdString()] = std::move(message);
    }
    const QJsonObject devices = root.value("devices").toObject();
    for (const QString& key : devices.keys())
        corpus.devices.push_back(ReadDevice(key, devices.value(key).toObject()));
    return corpus;
}

const TCorpusDevice* TDialectCorpus::Device(const std::string& name) const
{
    // Linear search; after a merge, a name in both files finds the first file's device.
    for (const TCorpusDevice& d : devices)
        if (d.name == name)
            return &d;
    return nullptr;
}

}  // namespace ModemSim
