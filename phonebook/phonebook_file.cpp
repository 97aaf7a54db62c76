// The phonebook file: ini-like text in the ANSI code page, one section per
// memory ("[SM]"), one line per entry (1,"+420777123456","Jan Novak"),
// an empty line after each section. Saving writes the edited values;
// loading is a scan pass (which memories the file can fill) and an apply
// pass (the entries of the chosen memories, committed for writing).
#include <charconv>
#include <map>

#include "foundation/tixutils_format.h"
#include "foundation/tixutils_misc.h"
#include "foundation/tixutils_quote.h"
#include "phonebook/phonebook.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

// A file name (the file system's UTF-8) in a message (the system code page).
std::string Shown(const std::string& fileName)
{
    return Platform::Utf8ToAnsi(fileName, Platform::SystemCodePage());
}

std::string EntryLine(const VTixPhoneBookRecord& entry)
{
    return std::to_string(entry.getIndex()) + "," + Tixutils::AnsiQuotedStr(entry.getEditedNumber()) + "," +
           Tixutils::AnsiQuotedStr(entry.getEditedText());
}

bool ContainsIC(const std::vector<std::string>& list, const std::string& name)
{
    for (const std::string& item : list)
        if (Platform::SameTextIC(item, name))
            return true;
    return false;
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The name is the device's, sent in UCS2 with letters the code page
// lacks: its code page text holds them as "?".
bool LosesLetters(const VTixPhoneBookRecord& entry)
{
    const std::string& raw = entry.getDeviceRawText();
    if (entry.isTextModified() || raw.empty() || raw.size() % 4 != 0 ||
        entry.getDeviceText().find('?') == std::string::npos)
        return false;
    bool lacking = false;
    for (size_t i = 0; i < raw.size(); i += 4) {
        unsigned unit = 0;
        const char* end = raw.data() + i + 4;
        const auto [rest, error] = std::from_chars(raw.data() + i, end, unit, 16);
        if (error != std::errc() || rest != end)
            return false;
        lacking = lacking || Platform::UnicodeToAnsiChar(char32_t(unit), Platform::SystemCodePage()) < 0;
    }
    return lacking;
}

// Field 0 of an entry line: a decimal integer, -1 for anything else.
int IndexField(const std::string& field)
{
    int value = 0;
    const char* end = field.data() + field.size();
    const char* start = field.data() + (!field.empty() && field[0] == '+' ? 1 : 0);
    const auto [rest, error] = std::from_chars(start, end, value);
    return error == std::errc() && rest == end && start != end ? value : -1;
}

}  // namespace

std::vector<VTixPhoneBook::TSavedStorage> VTixPhoneBook::savedEntries(const std::vector<int>& selectedRows) const
{
    std::vector<TSavedStorage> saved;
    if (selectedRows.size() < 2 || !displayedStorage) {
        for (const auto& storage : storages) {
            TSavedStorage& memory = saved.emplace_back(storage->getName(), std::vector<const VTixPhoneBookRecord*>());
            for (int i = 0; i < storage->recordCount(); ++i) {
                const VTixPhoneBookRecord* entry = storage->recordAtPosition(i);
                if (entry->getIndex() != VTixPhoneBookRecord::NewEntryIndex)
                    memory.second.push_back(entry);
            }
        }
    } else {
        TSavedStorage& memory = saved.emplace_back(displayedStorageName(), std::vector<const VTixPhoneBookRecord*>());
        for (int row : selectedRows)
            if (const VTixPhoneBookRecord* entry = recordOfRow(row))
                memory.second.push_back(entry);
    }
    return saved;
}

int VTixPhoneBook::namesLosingLetters(const std::vector<int>& selectedRows) const
{
    int count = 0;
    for (const TSavedStorage& memory : savedEntries(selectedRows))
        for (const VTixPhoneBookRecord* entry : memory.second)
            count += LosesLetters(*entry);
    return count;
}

std::string VTixPhoneBook::saveToFile(const std::string& fileName, const std::vector<int>& selectedRows)
{
    std::vector<std::string> lines;
    for (const TSavedStorage& memory : savedEntries(selectedRows)) {
        lines.push_back("[" + memory.first + "]");
        for (const VTixPhoneBookRecord* entry : memory.second)
            lines.push_back(EntryLine(*entry));
        lines.emplace_back();
    }
    if (Platform::TIniFile::WriteLines(fileName, lines))
        return {};
    return Tixutils::SafePrintf(getText("CannotWriteToFile", "Nelze zapsat seznam do souboru %1"), {Shown(fileName)});
}

std::string VTixPhoneBook::loadFromFile(const std::string& fileName, bool deleteOld, bool preservePositions,
                                        std::vector<std::string>& storageList, bool apply)
{
    std::vector<std::string> lines;
    size_t lostLetters = 0;
    if (!Platform::TIniFile::ReadLines(fileName, lines, &lostLetters))
        return Tixutils::SafePrintf(getText("Common", "FileNotFound", "Nepoda\xF8ilo se nal\xE9zt soubor %1"),
                                    {Shown(fileName)});
    // The edits as they were before the memories were emptied: an entry
    // whose line (at its kept position) is skipped keeps them.
    std::map<const VTixPhoneBookRecord*, std::pair<std::string, std::string>> before;
    if (apply && deleteOld)
        for (const auto& storage : storages) {
            // A memory the device does not let us write keeps its entries.
            if (storage->isReadOnly() || !ContainsIC(storageList, storage->getName()))
                continue;
            for (int i = 0; i < storage->recordCount(); ++i) {
                VTixPhoneBookRecord& entry = *storage->recordAtPosition(i);
                before[&entry] = {entry.getEditedNumber(), entry.getEditedText()};
                entry.setEditedNumber("");
                entry.setEditedText("");
                entry.markPending(false);
            }
        }

    std::string message;
    VTixPhoneBookStorage* current = nullptr;
    int first = -1, last = -1;
    std::vector<std::string> fields;
    for (size_t lineNo = 0; lineNo < lines.size(); ++lineNo) {
        const std::string& line = lines[lineNo];
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string content = line.substr(1, line.size() - 2);
            if (!apply) {
                // Each memory once, however often the file names it.
                const VTixPhoneBookStorage* storage = nullptr;
                for (const auto& s : storages)
                    if (Platform::SameTextIC(s->getName(), content))
                        storage = s.get();
                if (!content.empty() && storage && !storage->isReadOnly() && !ContainsIC(storageList, content))
                    storageList.push_back(UpperAscii(content));
                continue;
            }
            current = nullptr;
            if (!content.empty() && ContainsIC(storageList, content)) {
                current = storageByName(content);
                first = last = -1;
                current->writableRange(first, last);
            }
            continue;
        }
        if (!apply || !current || current->isReadOnly())
            continue;
        Tixutils::VSetCommaText(fields, line);
        if (fields.size() < 3)
            continue;
        // Positions below 1 lie outside every range, -1..-1 included: a
        // memory whose range is not known yet takes nothing.
        int index;
        if (preservePositions) {
            index = IndexField(fields[0]);
            if (index < first || index > last || index < 1) {
                message = Tixutils::SafePrintf(
                    getText("LoadingBadIndex", "Ulo\x9E" "en\xFD z\xE1znam na \xF8\xE1" "dku %1 m\xE1 chybn\xFD index "
                                               "(%2, lze %3..%4)"),
                    {int(lineNo), index, first, last});
                continue;
            }
        } else {
            index = current->firstFreeIndex(first);
            if (index < first || index > last || index < 1) {
                message = Tixutils::SafePrintf(
                    getText("LoadingTooMany", "Ulo\x9E" "en\xFD z\xE1znam na \xF8\xE1" "dku %1 (%2: %3) se ji\x9E "
                                              "nevejde do pam\xECti za\xF8\xEDzen\xED"),
                    {int(lineNo), fields[2], fields[1]});
                continue;
            }
        }
        // A number the entry cannot take skips the whole line: its name
        // with the entry's old number would be another contact, and with
        // no number at all the entry would be deleted.
        if (VTixPhoneBookRecord::CheckNumber(fields[1], current->getMaxNumberLength()) !=
            VTixPhoneBookRecord::ncGood) {
            message = Tixutils::SafePrintf(
                getText("LoadingBadNumber", "Ulo\x9E" "en\xFD z\xE1znam na \xF8\xE1" "dku %1 m\xE1 chybn\xE9 "
                                            "\xE8\xEDslo (%2)"),
                {int(lineNo), fields[1]});
            // Only a kept position is the line's own: otherwise it is just
            // the first free one, whose old entry the user had deleted.
            if (VTixPhoneBookRecord* entry = current->findRecord(index, false);
                preservePositions && entry && before.count(entry))
                entry->restoreEdits(before[entry].first, before[entry].second);
            continue;
        }
        VTixPhoneBookRecord* entry = current->getRecord(index);
        entry->setEditedNumber(fields[1]);
        entry->setEditedText(fields[2]);
        entry->markPending(false);
    }
    // A UTF-8 file's letters the code page lacks came as "?": said with
    // the load.
    if (apply && lostLetters > 0) {
        const std::string lost = Tixutils::SafePrintf(
            getText("LettersLost", "P\xEDsmena souboru, kter\xE1 k\xF3" "dov\xE1 str\xE1nka 1250 nem\xE1 a "
                                   "na\xE8" "etla se jako \"?\": %1"),
            {int(lostLetters)});
        message = message.empty() ? lost : message + "\n" + lost;
    }
    return message;
}
