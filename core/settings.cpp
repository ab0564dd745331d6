#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "back_office_link.h"
#include "owner_only.h"
#include "trusted_folder.h"

namespace tv {

namespace {

QString dataHome() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("teravolk"));
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Far larger than any settings file; a larger one is not read into memory.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// The sections this program keeps; a file holding none of them is not its settings.
const QStringList kOurSections = {
    QStringLiteral("datasources"), QStringLiteral("paths"),   QStringLiteral("links"),
    QStringLiteral("secrets"),     QStringLiteral("query"),   QStringLiteral("programs")};

const QString kTimeLimitKey = QStringLiteral("query/time_limit_seconds");

// ---- The INI text, read and written as QSettings' IniFormat reads and writes it -----------

QString unescapedKey(const QByteArray& bytes) {
    const QString key = QString::fromUtf8(bytes);
    QString out;
    for (qsizetype i = 0; i < key.size();) {
        const QChar c = key.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i == key.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (key.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits <= key.size() ? key.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

QByteArray escapedKey(const QString& key) {
    QByteArray out;
    for (const QChar qc : key) {
        const ushort c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

void chopBlanks(QString& s, qsizetype limit) {
    while (s.size() > limit && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
}

// A value's text: quoted parts, escapes, and items split at commas outside quotes.
QStringList unescapedValue(const QByteArray& text, bool* isList) {
    QStringList items;
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    *isList = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            if (i >= n) break;
            const char e = text[i++];
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool simple = false;
            for (const auto& code : codes)
                if (e == code[0]) {
                    current += QLatin1Char(code[1]);
                    simple = true;
                    break;
                }
            if (!simple) {
                if (e == 'x' && i < n && isHex(text[i])) {
                    uint v = 0;
                    while (i < n && isHex(text[i])) v = (v * 16 + hexValue(text[i++])) & 0xFFFF;
                    current += QChar(ushort(v));
                } else if (e >= '0' && e <= '7') {
                    uint v = uint(e - '0');
                    while (i < n && text[i] >= '0' && text[i] <= '7')
                        v = (v * 8 + uint(text[i++] - '0')) & 0xFFFF;
                    current += QChar(ushort(v));
                } else if ((e == '\n' || e == '\r') && i < n &&
                           (text[i] == '\n' || text[i] == '\r') && text[i] != e) {
                    ++i;  // a line continued: \r\n or \n\r
                }
            }
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) chopBlanks(current, chopLimit);
            *isList = true;
            items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
        } else {
            qsizetype j = i + 1;
            while (j < n && text[j] != '\\' && text[j] != '"' && (text[j] != ',' || inQuotes)) ++j;
            current += QString::fromUtf8(text.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted) chopBlanks(current, chopLimit);
    items.append(current);
    // QSettings marks a value that begins with "@" by doubling it, and writes an empty list
    // and a byte array in its own forms.
    for (QString& item : items) {
        if (!item.startsWith(QLatin1Char('@'))) continue;
        if (item.startsWith(QLatin1String("@@")))
            item.remove(0, 1);
        else if (item == QLatin1String("@Invalid()"))
            item.clear();
        else if (item.startsWith(QLatin1String("@ByteArray(")) && item.endsWith(QLatin1Char(')')))
            item = item.mid(11, item.size() - 12);
    }
    return items;
}

QByteArray escapedValue(QString value) {
    if (value.startsWith(QLatin1Char('@'))) value.prepend(QLatin1Char('@'));
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar qc : value) {
        const ushort c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        if (escapeNextIfHex && c < 0x80 && isHex(char(c))) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
            case '\0':
                out += "\\0";
                escapeNextIfHex = true;
                break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '"':
            case '\\':
                out += '\\';
                out += char(c);
                break;
            default:
                if (c <= 0x1F) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeNextIfHex = true;
                } else {
                    out += QString(qc).toUtf8();
                }
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) out = '"' + out + '"';
    return out;
}

// One line of the file (with the lines a backslash continues), as it stands.
struct IniLine {
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArray raw;   // the text, with its line end
    QString section;  // of a Section line and of an Entry: "" for [General]
    QString key;      // of an Entry: "section/key", as looked up
    QByteArray value; // of an Entry: the text after "=", without a comment
};

QString fullKey(const QString& section, const QString& key) {
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

// Whether `key` is one of the installation's secrets, in whatever spelling of the section.
bool isSecret(const QString& key) {
    return key.startsWith(QLatin1String("secrets/"), Qt::CaseInsensitive);
}

// The file as lines. `bad` is the first line (from 1) that is neither blank, a comment, a
// [section] nor a key=value; 0 when there is none. With Secrets::Leave the secrets' lines are
// passed over without a copy of them being made: only the bytes of the file, which the caller
// wipes, held them.
std::vector<IniLine> parseIni(QByteArrayView data, int* bad,
                              InstallationSettings::Secrets secrets) {
    std::vector<IniLine> lines;
    *bad = 0;
    QString section;
    int lineNumber = 0;
    qsizetype pos = 0;
    const qsizetype n = data.size();
    while (pos < n) {
        ++lineNumber;
        const qsizetype start = pos;
        qsizetype i = pos;
        while (i < n && (data[i] == ' ' || data[i] == '\t')) ++i;
        const qsizetype content = i;
        qsizetype equals = -1;
        qsizetype end = -1;  // where the meaningful text ends (a comment or the line end)
        bool inQuotes = false;
        const bool comment = i < n && (data[i] == ';' || data[i] == '#');
        while (i < n && data[i] != '\n' && data[i] != '\r') {
            const char c = data[i++];
            if (comment) continue;
            if (c == '\\') {
                // An escaped character; a line end escaped continues the line.
                if (i < n) {
                    const char e = data[i++];
                    if ((e == '\n' || e == '\r') && i < n &&
                        (data[i] == '\n' || data[i] == '\r') && data[i] != e) {
                        ++i;
                        ++lineNumber;
                    } else if (e == '\n' || e == '\r') {
                        ++lineNumber;
                    }
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '=' && equals < 0) {
                equals = i - 1;
            } else if (c == ';' && !inQuotes && end < 0) {
                end = i - 1;
            }
        }
        if (end < 0) end = i;
        // The line end: \n, \r, \r\n or \n\r.
        if (i < n) {
            const char c = data[i++];
            if (i < n && (data[i] == '\n' || data[i] == '\r') && data[i] != c) ++i;
        }
        pos = i;
        IniLine line;
        // Views of the file's bytes: a line is copied only once it is known to be kept.
        const QByteArrayView text = data.sliced(content, end - content).trimmed();
        if (comment || text.isEmpty()) {
            // blank or a comment
        } else if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            if (close < 0) {
                if (!*bad) *bad = lineNumber;
            } else {
                const QByteArrayView name = text.sliced(1, close - 1).trimmed();
                if (name.compare("general", Qt::CaseInsensitive) == 0)
                    section.clear();
                else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                    section = QString::fromLatin1(name.sliced(1));
                else
                    section = unescapedKey(name.toByteArray());
                line.kind = IniLine::Section;
                line.section = section;
            }
        } else if (equals < 0 || equals >= end) {
            if (!*bad) *bad = lineNumber;
        } else {
            line.kind = IniLine::Entry;
            line.section = section;
            line.key = fullKey(
                section,
                unescapedKey(data.sliced(content, equals - content).trimmed().toByteArray()));
            if (secrets == InstallationSettings::Secrets::Leave && isSecret(line.key)) continue;
            line.value = data.sliced(equals + 1, end - equals - 1).toByteArray();
        }
        line.raw = data.sliced(start, pos - start).toByteArray();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The byte-order mark some editors write at the start of a UTF-8 file.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The settings file as it was read through one open descriptor.
struct OpenedSettings {
    int fd = -1;
    struct stat st {};
    bool bom = false;  // the file begins with a byte-order mark, kept when it is written back
    std::vector<IniLine> lines;
    OpenedSettings() = default;
    OpenedSettings(const OpenedSettings&) = delete;
    OpenedSettings& operator=(const OpenedSettings&) = delete;
    ~OpenedSettings() {
        if (fd >= 0) ::close(fd);
    }

    // The lines as read, and the last line of each key (the one that counts), looked up by key
    // so that a file of many entries is read in time linear in its size.
    void setLines(std::vector<IniLine> read) {
        lines = std::move(read);
        index();
    }

    const IniLine* find(const QString& key) const {
        const auto it = byKey_.constFind(key);
        return it == byKey_.constEnd() ? nullptr : &lines[*it];
    }

    QByteArray text() const {
        QByteArray out = bom ? QByteArray(kUtf8Bom) : QByteArray();
        for (const IniLine& l : lines) out += l.raw;
        return out;
    }

    // Sets `key` (or removes it, with no value) where it stands, or adds it to the end of its
    // section, or adds the section.
    void change(const QString& key, const std::optional<QString>& value) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : key.left(slash);
        const QString name = slash < 0 ? key : key.mid(slash + 1);
        const QByteArray text = value ? escapedValue(*value) : QByteArray();
        const QByteArray entry = escapedKey(name) + '=' + text + '\n';
        bool placed = false;
        for (auto it = lines.begin(); it != lines.end();) {
            if (it->kind == IniLine::Entry && it->key == key) {
                if (value && !placed) {
                    it->raw = entry;
                    it->value = text;
                    placed = true;
                    ++it;
                } else {
                    it = lines.erase(it);
                }
            } else {
                ++it;
            }
        }
        if (placed || !value) return index();
        if (!lines.empty() && !lines.back().raw.endsWith('\n') && !lines.back().raw.endsWith('\r'))
            lines.back().raw += '\n';
        // After the last entry of the section's last block.
        qsizetype at = -1;
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
            const IniLine& l = lines[size_t(i)];
            if (l.kind == IniLine::Section && l.section == section) at = i;
            else if (at >= 0 && l.kind == IniLine::Entry && l.section == section) at = i;
        }
        IniLine added;
        added.kind = IniLine::Entry;
        added.section = section;
        added.key = key;
        added.raw = entry;
        added.value = text;
        if (at >= 0) {
            lines.insert(lines.begin() + at + 1, added);
            return index();
        }
        IniLine header;
        header.kind = IniLine::Section;
        header.section = section;
        header.raw = '[' + (section.isEmpty() ? QByteArray("General") : escapedKey(section)) + "]\n";
        if (!lines.empty()) {
            IniLine blank;
            blank.raw = "\n";
            lines.push_back(blank);
        }
        lines.push_back(header);
        lines.push_back(added);
        index();
    }

  private:
    void index() {
        byKey_.clear();
        byKey_.reserve(qsizetype(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == IniLine::Entry) byKey_.insert(lines[i].key, i);
    }
    QHash<QString, size_t> byKey_;
};

// Why the settings file `file` may not be used because of a folder on its way; empty when its
// folder was reached, or is missing.
QString folderRefusal(const QString& file, const CheckedFolder& folder) {
    switch (folder.stop()) {
        case CheckedFolder::Stop::Reached:
        case CheckedFolder::Stop::Missing:
            return {};
        case CheckedFolder::Stop::OthersMayChange:
        case CheckedFolder::Stop::Link:
            return QStringLiteral(
                       "The settings file %1 is in a folder that other users can change "
                       "(%2); it is not used. Keep it in a folder that only its owner "
                       "may write (chmod go-w).")
                .arg(file, folder.problem());
        case CheckedFolder::Stop::NotFolder:
        case CheckedFolder::Stop::Failed:
            break;
    }
    return QStringLiteral("The settings file %1 cannot be read: %2").arg(file, folder.problem());
}

// The settings file's folder, walked to from `/` (a link of the operator's on the way is
// followed, as its target is walked again).
CheckedFolder settingsFolder(const QString& file) {
    return CheckedFolder::walk(QFileInfo(file).absolutePath(), CheckedFolder::Links::FollowOwn);
}

// Opens `file` without following a link, checks what was opened and reads it as the settings.
// Throws SettingsError naming the file when it is refused. With Secrets::Leave no secret is kept
// in `o`, and none is left in the memory the file was read into.
void openSettings(const QString& file, OpenedSettings& o, bool mustBeOurs = true,
                  InstallationSettings::Secrets secrets = InstallationSettings::Secrets::Read) {
    // Every folder on the way first: the file is opened in the last one, which no one else can
    // change, so the name then stays the file that is checked.
    const CheckedFolder folder = settingsFolder(file);
    if (const QString why = folderRefusal(file, folder); !why.isEmpty()) throw SettingsError(why);
    if (!folder.reached())
        throw SettingsError(QStringLiteral("The settings file %1 does not exist.").arg(file));
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    o.fd = ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (o.fd < 0) {
        const int error = errno;
        if (error == ENOENT) throw SettingsError(QStringLiteral("The settings file %1 does not exist.").arg(file));
        if (error == ELOOP)
            throw SettingsError(
                QStringLiteral("The settings file %1 is a link; it is not used. Name the file "
                               "itself.")
                    .arg(file));
        throw SettingsError(
            QStringLiteral("The settings file %1 cannot be read: %2").arg(file, systemError(error)));
    }
    if (::fstat(o.fd, &o.st) != 0)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be read: %2")
                                .arg(file, systemError(errno)));
    if (S_ISDIR(o.st.st_mode))
        throw SettingsError(QStringLiteral("%1 is a folder, not a settings file.").arg(file));
    if (!S_ISREG(o.st.st_mode))
        throw SettingsError(
            QStringLiteral("%1 is not a plain file; it is not used as the settings.").arg(file));
    // The file names the programs that are run and the databases that are opened: only the
    // operator may have written it, and only the operator may put another in its place.
    if (o.st.st_uid != ::geteuid())
        throw SettingsError(
            QStringLiteral("The settings file %1 belongs to another user; it is not used.")
                .arg(file));
    if (o.st.st_mode & (S_IWGRP | S_IWOTH))
        throw SettingsError(QStringLiteral("The settings file %1 can be changed by other users; "
                                           "it is not used. Make it writable by its owner only "
                                           "(chmod go-w).")
                                .arg(file));
    if (o.st.st_size > kMaxSettingsBytes)
        throw SettingsError(
            QStringLiteral("The settings file %1 is larger than %2 bytes; it is not used.")
                .arg(file)
                .arg(kMaxSettingsBytes));
    QByteArray data(qsizetype(o.st.st_size) + 1, Qt::Uninitialized);
    // The file's bytes are wiped once read as lines, before their memory is given back.
    const auto wipe = qScopeGuard([&data] { explicit_bzero(data.data(), size_t(data.size())); });
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t r = ::read(o.fd, data.data() + got, size_t(data.size() - got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0)
            throw SettingsError(QStringLiteral("The settings file %1 cannot be read: %2")
                                    .arg(file, systemError(errno)));
        if (r == 0) break;
        got += r;
    }
    if (got > o.st.st_size)
        throw SettingsError(
            QStringLiteral("The settings file %1 grew while it was read; it is not used.").arg(file));
    QByteArrayView text(data.constData(), got);
    // Text is read as its file is written: a UTF-8 file may begin with its byte-order mark.
    if (text.startsWith(kUtf8Bom)) {
        o.bom = true;
        text = text.sliced(qsizetype(sizeof kUtf8Bom) - 1);
    }
    int bad = 0;
    o.setLines(parseIni(text, &bad, secrets));
    if (!mustBeOurs) return;
    if (bad)
        throw SettingsError(QStringLiteral("%1 is not a settings file: its line %2 is neither a "
                                           "[section] nor a key=value. It is not used, and left "
                                           "as it is.")
                                .arg(file)
                                .arg(bad));
    bool ours = false;
    for (const IniLine& l : o.lines)
        if (l.kind != IniLine::Other && kOurSections.contains(l.section)) ours = true;
    if (!ours)
        throw SettingsError(
            QStringLiteral("The settings file %1 is empty or holds none of the program's "
                           "settings ([datasources], [paths], [links], [secrets], [query], "
                           "[programs]); it is not used.")
                .arg(file));
}

// Writes `text` as the new settings file over the one `o` opened: a new file, its owner's alone
// whatever stands at the name, renamed over the name.
void writeOver(const QString& file, const OpenedSettings& o, const QByteArray& text) {
    // The new file takes its rights from what stands at the name: that must be the file that was
    // checked, the owner's alone, from before the new file is made until after (a rename or a
    // change of rights in between would change its ctime), before a secret goes into it.
    struct stat before {};
    if (::fstat(o.fd, &before) != 0)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be written: %2")
                                .arg(file, systemError(errno)));
    ReplacingFile out(file, NewFileRights::OwnerOnly);
    if (!out.open())
        throw SettingsError(QStringLiteral("The settings file %1 cannot be written: %2")
                                .arg(file, out.errorString()));
    struct stat now {};
    if (::lstat(QFile::encodeName(file).constData(), &now) != 0 || now.st_dev != before.st_dev ||
        now.st_ino != before.st_ino || now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != before.st_ctim.tv_nsec || (now.st_mode & 077) != 0)
        throw SettingsError(
            QStringLiteral("The settings file %1 was replaced while it was written; nothing was "
                           "stored.")
                .arg(file));
    if (!out.write(text) || !out.commit())
        throw SettingsError(QStringLiteral("The settings file %1 cannot be written: %2")
                                .arg(file, out.errorString()));
}

// A [query] time_limit_seconds within its limits; nullopt otherwise.
std::optional<double> timeLimit(const QString& text) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < kMinQueryTimeLimitSeconds ||
        seconds > kMaxQueryTimeLimitSeconds)
        return std::nullopt;
    return seconds;
}

QString valueIn(const OpenedSettings& o, const QString& key, QStringList* items = nullptr) {
    const IniLine* line = o.find(key);
    if (!line) {
        if (items) items->clear();
        return {};
    }
    bool isList = false;
    const QStringList parts = unescapedValue(line->value, &isList);
    if (items) *items = parts;
    return parts.join(QLatin1String(", "));
}

// The section and items of `key` as `o` holds it; nullopt when it holds none.
std::optional<std::pair<QString, QStringList>> entryIn(const OpenedSettings& o,
                                                       const QString& key) {
    const IniLine* line = o.find(key);
    if (!line) return std::nullopt;
    QStringList items;
    valueIn(o, key, &items);
    return std::pair(line->section, items);
}

// Why the links of [links] as the file holds them (every line, of every [links] section) cannot
// be used: a name a statement would read as a schema, or a name given twice, which would leave
// which file it reads to the order of the lines. Empty when they can.
QString linksRefusal(const QString& file, const std::vector<IniLine>& lines) {
    QHash<QString, QString> given;  // upper case -> as written first
    for (const IniLine& l : lines) {
        if (l.kind != IniLine::Entry || l.section != QLatin1String("links")) continue;
        const QString name = l.key.mid(l.section.size() + 1);
        if (IsSchemaName(name))
            return QStringLiteral("The settings file %1 names a link %2 in [links], but %2 is the "
                                  "name of a schema of the database (SYSTEM, SYSADM, TEMP and "
                                  "MAIN are), never of a link; nothing was opened. Give the link "
                                  "another name.")
                .arg(file, name);
        const QString upper = name.toUpper();
        if (const auto it = given.constFind(upper); it != given.constEnd())
            return QStringLiteral("The settings file %1 gives the link %2 more than once in "
                                  "[links] (%3= and %4=); nothing was opened. Keep one of them.")
                .arg(file, upper, *it, name);
        given.insert(upper, name);
    }
    return {};
}

// A folder named in the settings; a relative one is read against the settings file's folder.
QString resolved(const QString& settingsFile, const QString& folder) {
    if (folder.isEmpty() || QDir::isAbsolutePath(folder)) return folder;
    return QDir::cleanPath(QDir(QFileInfo(settingsFile).absolutePath()).filePath(folder));
}

}  // namespace

QString InstallationSettings::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("teravolk/teravolk.ini"));
}

InstallationSettings::InstallationSettings(const QString& file, Missing missing, Secrets secrets)
    : file_(QFileInfo(file).absoluteFilePath()) {
    struct stat st {};
    // Anything standing at the name, even a dangling link, is checked rather than written over.
    if (::lstat(QFile::encodeName(file_).constData(), &st) != 0) {
        if (missing == Missing::Refuse)
            throw SettingsError(
                QStringLiteral("The settings file %1 does not exist; nothing was made or changed.")
                    .arg(file_));
        writeDefaults();
    }
    OpenedSettings o;
    openSettings(file_, o, true, secrets);
    // The settings hold the installation's secrets: only their owner may read them. Wider
    // rights are narrowed on the file that was read as the settings (never a link's target),
    // and the operator is told once per file.
    if (o.st.st_mode & 077) {
        const bool narrowed = ::fchmod(o.fd, S_IRUSR | S_IWUSR) == 0;
        const QString why = narrowed ? QString() : systemError(errno);
        static QSet<QString> told;
        if (!told.contains(file_)) {
            told.insert(file_);
            if (narrowed)
                std::fprintf(stderr,
                             "teravolk: the settings file %s could be read by other users; it is "
                             "now readable and writable by its owner only.\n",
                             qPrintable(file_));
            else
                std::fprintf(stderr,
                             "teravolk: the settings file %s can be read by other users, and its "
                             "rights could not be narrowed: %s\n",
                             qPrintable(file_), qPrintable(why));
        }
    }
    // Read once: every value the run asks for is the one read here (or one it stored since).
    for (const IniLine& l : o.lines)
        if (l.kind == IniLine::Entry && o.find(l.key) == &l) keep(l.key, entryIn(o, l.key));
    linksRefusal_ = linksRefusal(file_, o.lines);
    const QString limit = valueIn(o, kTimeLimitKey);
    if (o.find(kTimeLimitKey) && !timeLimit(limit)) {
        notes_ << QStringLiteral("The setting [query] time_limit_seconds=%1 in %2 is not a number "
                                 "of seconds from %3 to %4; %5 seconds are used.")
                      .arg(limit, file_)
                      .arg(kMinQueryTimeLimitSeconds)
                      .arg(kMaxQueryTimeLimitSeconds)
                      .arg(kDefaultQueryTimeLimitSeconds);
        std::fprintf(stderr, "teravolk: %s\n", qPrintable(notes_.back()));
    }
}

InstallationSettings InstallationSettings::forRun(const std::optional<QString>& configFile,
                                                  Secrets secrets) {
    InstallationSettings settings =
        configFile ? InstallationSettings(*configFile, Missing::Refuse, secrets)
                   : InstallationSettings(defaultFile(), Missing::Create, secrets);
    // Without it the database, and the lock on it, would be looked for in the current folder.
    if (settings.dataSourceFolder().isEmpty())
        throw SettingsError(QStringLiteral("The settings file %1 names no folder for the data "
                                           "source %2 ([datasources] %2=); nothing was opened.")
                                .arg(settings.file(), kDataSourceName));
    if (!settings.linksRefusal_.isEmpty()) throw SettingsError(settings.linksRefusal_);
    return settings;
}

QString InstallationSettings::refusalOf(const QString& file) {
    try {
        OpenedSettings o;
        openSettings(file, o);
        return {};
    } catch (const SettingsError& e) {
        return e.message();
    }
}

void InstallationSettings::writeDefaults() {
    const QString folder = QFileInfo(file_).absolutePath();
    // Made only below folders no one else can change: those that exist are checked first, and
    // the folder again once it is made.
    if (const QString why = folderRefusal(file_, settingsFolder(file_)); !why.isEmpty())
        throw SettingsError(why);
    if (!MakeOwnerOnlyFolder(folder))
        throw SettingsError(QStringLiteral("The settings folder %1 cannot be made.").arg(folder));
    const CheckedFolder made = settingsFolder(file_);
    if (const QString why = folderRefusal(file_, made); !why.isEmpty()) throw SettingsError(why);
    if (!made.reached())
        throw SettingsError(QStringLiteral("The settings folder %1 cannot be made.").arg(folder));
    // Made empty for its owner alone first, so that the file written over it takes those rights;
    // O_EXCL: whatever stood at the name meanwhile is left alone.
    OpenedSettings o;
    o.fd = ::openat(made.fd(), QFile::encodeName(QFileInfo(file_).fileName()).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (o.fd < 0 || ::fchmod(o.fd, S_IRUSR | S_IWUSR) != 0 || ::fstat(o.fd, &o.st) != 0)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be made: %2")
                                .arg(file_, systemError(errno)));
    o.change(QStringLiteral("datasources/") + kDataSourceName,
             QDir(dataHome()).filePath(kDataSourceName));
    o.change(QStringLiteral("paths/work"), QDir(dataHome()).filePath(QStringLiteral("work")));
    o.change(QStringLiteral("secrets/default_login_password"), QString());
    o.change(kTimeLimitKey, QString::number(kDefaultQueryTimeLimitSeconds));
    try {
        writeOver(file_, o, o.text());
    } catch (const SettingsError&) {
        ::unlink(QFile::encodeName(file_).constData());
        throw;
    }
}

QString InstallationSettings::value(const QString& key) const {
    return entries_.value(key).items.join(QLatin1String(", "));
}

QStringList InstallationSettings::values(const QString& key) const {
    return entries_.value(key).items;
}

void InstallationSettings::keep(const QString& key,
                                const std::optional<std::pair<QString, QStringList>>& entry) {
    if (entry)
        entries_[key] = Entry{entry->first, entry->second};
    else
        entries_.remove(key);
}

void InstallationSettings::change(const QString& key, const std::optional<QString>& value) {
    OpenedSettings o;
    openSettings(file_, o);
    // The new file takes the checked file's rights: its owner's alone.
    if ((o.st.st_mode & 077) && ::fchmod(o.fd, S_IRUSR | S_IWUSR) != 0)
        throw SettingsError(QStringLiteral("The settings file %1 cannot be made private: %2")
                                .arg(file_, systemError(errno)));
    o.change(key, value);
    writeOver(file_, o, o.text());
    keep(key, entryIn(o, key));
}

void InstallationSettings::setValue(const QString& key, const QString& value) {
    change(key, value);
}

void InstallationSettings::remove(const QString& key) {
    change(key, std::nullopt);
}

QString InstallationSettings::dataSourceFolder(const QString& name) const {
    return resolved(file_, value(QStringLiteral("datasources/") + name));
}

QString InstallationSettings::workFolder() const {
    const QString v = value(QStringLiteral("paths/work"));
    return v.isEmpty() ? QDir(dataHome()).filePath(QStringLiteral("work")) : resolved(file_, v);
}

QString InstallationSettings::workFile(const QString& name) const {
    QString file = name;
    file.replace('\\', '/');
    file = file.section('/', -1).toLower();
    if (file.endsWith(QLatin1String(".xls"))) file += 'x';
    const QString folder = workFolder();
    // Written in, so only the operator (or root) may change it or any folder above it; checked
    // before it is made and once made. One that cannot be made is named by the write that fails.
    auto refuseUntrusted = [&folder] {
        const QString why = UntrustedFolderRefusal(QStringLiteral("working folder"), folder);
        if (!why.isEmpty()) throw SettingsError(why);
    };
    refuseUntrusted();
    MakeOwnerOnlyFolder(folder);
    refuseUntrusted();
    return QDir(folder).filePath(file);
}

LinkFiles InstallationSettings::links() const {
    LinkFiles out;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it->section != QLatin1String("links")) continue;
        const QString name = it.key().mid(6).toUpper();  // after "links/"
        const QString file = it->items.join(QLatin1String(", "));
        out[name] = resolved(file_, file);
        if (!QDir::isAbsolutePath(file)) out.ownFilesOnly.insert(name);
    }
    return out;
}

QString InstallationSettings::defaultLoginPassword() const {
    return value(QStringLiteral("secrets/default_login_password"));
}

double InstallationSettings::queryTimeLimitSeconds() const {
    return timeLimit(value(kTimeLimitKey)).value_or(kDefaultQueryTimeLimitSeconds);
}

QString FolderWriteRefusal(const QString& what, const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (folder.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if (::access(name.constData(), W_OK | X_OK) == 0) return {};
    const int error = errno;
    return QStringLiteral("cannot write the %1 %2: %3")
        .arg(what, folder,
             error == EACCES || error == EROFS
                 ? QStringLiteral("read-only (%1)").arg(systemError(error))
                 : systemError(error));
}

}  // namespace tv
