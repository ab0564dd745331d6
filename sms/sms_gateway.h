#pragma once

// The SMS gateway client: the gateway settings table SYSADM.MSGSETTING (one row per gateway
// name), the settings of the gateway in use, the request address of one message, and the HTTP
// GET that hands it to the gateway.
//
// A gateway's password is not kept in MSGSETTING: it lives in the installation settings'
// [secrets] section under the gateway's name, so the database never holds it in the clear. A row
// written by an older release may still carry MSGPWD; it is used until the gateway is saved again.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tv {

class Database;
class InstallationSettings;

// The gateway whose name "PINNACLE" is the one protocol the system speaks.
inline const QString kPinnacleGateway = QStringLiteral("PINNACLE");

// The settings of the gateway in use, as LoadGatewaySettings leaves them.
struct GatewaySettings {
    QString MsgUserId;
    QString MsgPwd;
    QString MsgIPin;  // base address; the query keys follow it with no separator of their own
    QString MsgSender;
};

// The loaded settings, held between the load and the requests of one run.
GatewaySettings& LoadedGateway();

// Loads the row of `name` (compared exactly: case and trailing spaces count) and its password.
// A name without a row, and a NULL column, give empty strings.
void LoadGatewaySettings(Database& db, const InstallationSettings& settings, const QString& name);

// Percent-encodes the twelve characters ? = < > & + # % * ! ' \ ("?" as "%3f"); every other
// character is left as it is.
QString URLEncode(const QString& text);

// Rewrites `message` as characters 1-5 of the prefix, `inserted`, characters 6-19 of the prefix
// and the message, for every gateway. For "PINNACLE" returns the request address built from the
// loaded settings: MsgIPin, then username, pass, senderid, dest_mobileno, message and
// response=Y; for any other name an empty address.
// `message` comes encoded by the caller (URLEncode). Every other value (user id, password,
// sender, mobile, the prefix pieces and the inserted text) is put in as a query value: its
// & ; = + # and % percent-encoded (and the message's ";"), so that each arrives whole and none
// adds a key. Other characters are left as they are, for the transfer to send.
QString BuildSMSRequest(const QString& smsPrefix, const QString& gateway, const QString& mobile,
                        QString& message, const QString& inserted);

// A text safe to show or log: every part of `password` that shows in it replaced by "****": the
// whole password, and any piece of it of kMaskedPieceChars characters or more wherever it stands
// (a prefix, a part cut anywhere), in every form it can take there: as stored, as built into a
// request, as sent, and in any other percent-encoding of its characters (hex in either case,
// escaped twice, a blank as "+"), each character in any of its forms and in any letter case (a
// gateway may echo the request upper-cased). Whatever stands as the value of a "pass" key is
// masked too, however short: an echo of the request cut just inside the password. A plain search,
// whatever the password's length: it cannot fail, and warns of nothing.
QString RedactPassword(const QString& text, const QString& password);

// A piece of the password this long or longer is masked wherever it stands; a shorter one cannot
// be told from ordinary text, and is masked only as the value of a "pass" key.
inline constexpr int kMaskedPieceChars = 3;

// The longest password the settings window takes (and MSGPWD kept).
inline constexpr int kGatewayPasswordLength = 30;

// Why `password` of `gateway` is not used: one longer than kGatewayPasswordLength (a hand-edited
// settings file) is refused, not cut. nullopt when it may be used.
std::optional<QString> GatewayPasswordRefusal(const QString& gateway, const QString& password);

// --- the gateway settings table -------------------------------------------------------------

// Brings MSGSETTING to its current layout: made when missing, MSGIPIN and MSGSENDERCDMA added
// when missing, MSGIPIN widened to 100 characters.
void UpgradeGatewayTable(Database& db);

// One gateway's row as the settings window edits it.
struct GatewayRow {
    QString gateway;     // MSGGATEWAY
    QString sender;      // MSGSENDER (GSM)
    QString senderCdma;  // MSGSENDERCDMA, the only optional value
    QString userId;      // MSGUSERID
    QString password;    // kept in the installation's secrets
    QString ipin;        // MSGIPIN
};

// The row of `gateway` exactly as named, with its password; nullopt when there is none.
std::optional<GatewayRow> LookupGatewayRow(Database& db, const InstallationSettings& settings,
                                           const QString& gateway);

// The message of a row that cannot be saved: the gateway, GSM sender, user id, password and
// address are mandatory (blanks alone count as empty), and the address must be one a request can
// begin with (GatewayAddressRefusal). nullopt when it can be saved.
std::optional<QString> CheckGatewayRow(const GatewayRow& row);

// Why `ipin` cannot begin a request, saying what to write: it is no http or https address of a
// host (and port), or no path follows its host, so that the request's values, the password among
// them, would be read as part of the host's name. The address as shown has `password` masked.
// nullopt when it can begin a request.
std::optional<QString> GatewayAddressRefusal(const QString& ipin, const QString& password = {});

// Replaces the row of the gateway in one transaction (the GSM sender trimmed, the rest as
// typed) and stores the password in the secrets. Throws DbError, changing nothing, on a failure.
void SaveGatewayRow(Database& db, InstallationSettings& settings, const GatewayRow& row);

// Removes the row of the gateway and its stored password.
void DeleteGatewayRow(Database& db, InstallationSettings& settings, const QString& gateway);

// The gateway's stored password; empty when none is stored.
QString GatewayPassword(const InstallationSettings& settings, const QString& gateway);

// --- the transfer ---------------------------------------------------------------------------

struct HttpResult {
    bool accepted = false;  // the gateway answered with a 2xx status
    int status = 0;         // the HTTP status, 0 when none came
    QString error;          // why it was not accepted, in the program's words
    bool stopped = false;   // the caller ended the wait: what became of the message is not known
};

// The time a request may take before it counts as failed.
inline constexpr int kGatewayTimeoutMs = 30000;
// The most of a gateway's answer that is read: its status line must end within it, and so must
// each line of an interim answer (1xx) before the final one; all of those within the second.
inline constexpr qsizetype kGatewayAnswerLimit = 4096;
inline constexpr qint64 kGatewayHeadLimit = 16 * kGatewayAnswerLimit;

// One HTTP GET of `address`. Only what cannot stand in an address (blanks, line breaks, other
// control characters and characters outside ASCII, and " ` ^ { | }), what would end it ("#")
// and a "%" that starts no escape are percent-encoded on the way out; the rest goes as built, so
// the gateway receives the address's text whole. An address whose host holds anything a host's
// name or address cannot hold is refused before anything is looked up or sent.
//
// While the request waits for the gateway the event loop runs, a turn at a time (counted as
// LetEventLoopRun counts them), so that the windows answer; after each turn `stopRequested`
// (when given) is asked, and true abandons the request there (HttpResult::stopped). It ends when
// the gateway answers or `timeoutMs` has passed. Only the status line of the final answer is
// read, up to kGatewayAnswerLimit bytes (interim answers, 1xx but 101, passed over up to
// kGatewayHeadLimit), and only its status is taken: an error tells the status, where HTTP defines
// it, and the program's own text, never the reason, headers or body, which the gateway writes
// (and may fill with the request, the password in any encoding among it). An address shown has
// no part of `password`.
HttpResult HttpGet(const QString& address, const QString& password,
                   int timeoutMs = kGatewayTimeoutMs,
                   const std::function<bool()>& stopRequested = {});

}  // namespace tv
