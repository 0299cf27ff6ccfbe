// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trustlistmodel.h"
#include "certificatesmodel.h"
#include "trustupdater.h"

#include <orvohealthcertificateclock.h>
#include <orvolocalizedstring.h>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

namespace {
// Presents the trust files that OrvoTrustLists lists as rows of a Qt list model and passes the
// user's actions on them back to that library. Rows are read when first needed and kept in
// m_entries, from which the roles are answered. Removing, confirming and switching share one
// pattern: check the row, change the library's state, then refresh() so that views see the
// outcome. Switches can also be saved under one QSettings key, from which applySavedSwitches()
// hands them to the library. Fetching lists is left to a TrustUpdater, whose finished signal leads
// back to refresh().
const QString switchedOffKey = QStringLiteral("Trust/switchedOff");
}

using namespace OrvoTrustLists;

QString trustKindText(Kind kind)
{
    switch (kind) {
    case Certificate:
        return i18n("Signer certificate");
    case CertificateList:
        return i18n("Signer certificate list");
    case GermanDscList:
        return i18n("German signer list");
    case WhoDidList:
        return i18n("WHO GDHCN trust list");
    case EuTrustList:
        return i18n("EU national trust list");
    case EuTrustListSignature:
        return i18n("EU trust list signature");
    case SwedishDscList:
        return i18n("Swedish signer list");
    case ShcKeySet:
        return i18n("SMART Health Card issuer keys");
    case VciDirectory:
        return i18n("SMART Health Card issuer directory");
    case NzcpDid:
        return i18n("NZ COVID Pass issuer");
    case IssuerKey:
        return i18n("Issuer key");
    case VciDirectorySignature:
        return i18n("SMART Health Card issuer directory signature");
    case Unrecognised:
        // Shares the text below the switch with any value that has no case of its own.
        break;
    }
    return i18n("Not a trust file");
}

QString trustStateText(State state)
{
    switch (state) {
    case Used:
        return i18n("verified: its publisher's signature is valid");
    case UsedUnchecked:
        return i18n("used although its publisher cannot be verified");
    case AwaitsConfirmation:
        return i18n("not used until you confirm it: its publisher cannot be verified");
    case WaitsForSignature:
        return i18n("not used until its signature file is added");
    case SignatureMismatch:
        return i18n("not used: its signature file does not match it or is damaged");
    case SignatureInvalid:
        return i18n("not used: its publisher's signature does not verify");
    case SignsNoList:
        return i18n("not used: its list is not in this folder");
    case NoSigners:
        return i18n("not used: it holds no signer");
    case Malformed:
        return i18n("not used: damaged or not a trust file");
    case Unreadable:
        return i18n("not used: it cannot be read");
    case TooLarge:
        return i18n("not used: too large");
    }
    // Reached only by a value outside the cases above, which then gives an empty text.
    return {};
}

QString trustListLabel(const Entry &entry)
{
    const QString kind = trustKindText(entry.kind);
    // An entry without an issuer gets the kind alone, so no comma is left dangling.
    return entry.issuer.isEmpty() ? kind : i18nc("trust list kind, its issuer", "%1, %2", kind, entry.issuer);
}

TrustListModel::TrustListModel(CertificatesModel *certificates, QObject *parent)
    : QAbstractListModel(parent)
    , m_certificates(certificates)
{
    // The certificates model may be null: the rows still work, but rechecks are skipped and
    // confirm() refuses. It is not owned here.
    if (m_certificates) {
        connect(m_certificates, &CertificatesModel::trustListAdded, this, &TrustListModel::refresh);
    }
}

namespace {
// The locale's short date, with a four-digit year as everywhere in the window.
QString dateText(const QDateTime &time)
{
    // Matches exactly two y's, with none before or after: "dd.MM.yy" becomes "dd.MM.yyyy", while a
    // format that already has "yyyy" stays as it is. Static, so that the pattern is built once.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    const QString format = QLocale().dateFormat(QLocale::ShortFormat).replace(twoDigitYear, QStringLiteral("yyyy"));
    // The day is that of the local time zone, so a time late in the UTC evening may show as the
    // next day.
    return QLocale().toString(time.toLocalTime().date(), format);
}

// A list without a signature expiry never counts as expired. The time comes from
// OrvoHealthCertificateClock, not directly from the system clock.
bool expired(const Entry &entry)
{
    return entry.signatureExpiry.isValid() && entry.signatureExpiry < OrvoHealthCertificateClock::currentDateTimeUtc();
}
} // namespace

QVector<Entry> TrustListModel::rows()
{
    // Works in two passes: first collect the paths of lists that name a signature file, then drop
    // the entries that sign one of those lists. A signature whose list is not among them keeps its
    // own row, so the user can still see and judge it.
    QVector<Entry> entries = list();
    QSet<QString> lists;
    for (const Entry &entry : qAsConst(entries)) {
        if (!entry.signatureFile.isEmpty()) {
            lists.insert(entry.path);
        }
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry &entry) { return lists.contains(entry.signedList); }),
                  entries.end());
    return entries;
}

TrustListModel::~TrustListModel() = default;

void TrustListModel::ensureLoaded() const
{
    // Lets the const accessors fill the mutable cache on first use. No reset is signalled, since
    // no row count has been given out before this point.
    if (!m_loaded) {
        m_loaded = true;
        m_entries = rows();
    }
}

int TrustListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, being a row itself, has no children.
    if (parent.isValid()) {
        return 0;
    }
    ensureLoaded();
    return m_entries.size();
}

QVariant TrustListModel::data(const QModelIndex &index, int role) const
{
    ensureLoaded();
    // The row is compared with m_entries as well, so that the at() below stays within bounds.
    if (!checkIndex(index) || index.row() >= m_entries.size()) {
        return {};
    }
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case KindRole:
        return trustListLabel(entry);
    case FileNameRole:
        return QFileInfo(entry.path).fileName();
    case PathRole:
        return entry.path;
    case SignersRole:
        return entry.signers;
    case DateRole:
        return entry.date;
    case StateRole:
        // Being switched off hides the verification state, which would otherwise claim that the
        // file is in use.
        return entry.switchedOff ? i18n("switched off") : trustStateText(entry.state);
    case UsedRole:
        return entry.used();
    case RemovableRole:
        return entry.removable;
    case IssuedRole:
        return entry.issued.isValid() ? i18n("Issued %1", dateText(entry.issued)) : QString();
    case SignatureExpiryRole:
        if (!entry.signatureExpiry.isValid()) {
            return QString();
        }
        return expired(entry) ? i18n("Signature expired on %1", dateText(entry.signatureExpiry))
                              : i18n("Signature valid until %1", dateText(entry.signatureExpiry));
    case SignatureFileRole:
        return entry.signatureFile.isEmpty() ? QString()
                                             : i18n("Signature file: %1", QFileInfo(entry.signatureFile).fileName());
    case CheckedRole:
        // Stricter than UsedRole: a list in state UsedUnchecked, or one whose signature has
        // expired, can be in use and still not be shown as good.
        return entry.used() && entry.state == Used && !expired(entry);
    case NeedsConfirmationRole:
        return entry.state == AwaitsConfirmation;
    case ConflictsRole:
        return entry.conflicts.isEmpty() ? QString()
                                         : i18n("Other files give other keys under the same key id: %1",
                                                QLocale().createSeparatedList(entry.conflicts));
    case BuiltInRole:
        return entry.builtIn;
    case SwitchedOffRole:
        return entry.switchedOff;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrustListModel::roleNames() const
{
    // Starts from the base class's names, so the standard roles such as display stay available
    // beside the added ones.
    auto names = QAbstractListModel::roleNames();
    names.insert(KindRole, QByteArrayLiteral("kind"));
    names.insert(FileNameRole, QByteArrayLiteral("fileName"));
    names.insert(PathRole, QByteArrayLiteral("path"));
    names.insert(SignersRole, QByteArrayLiteral("signers"));
    names.insert(DateRole, QByteArrayLiteral("date"));
    names.insert(StateRole, QByteArrayLiteral("state"));
    names.insert(UsedRole, QByteArrayLiteral("used"));
    names.insert(RemovableRole, QByteArrayLiteral("removable"));
    names.insert(IssuedRole, QByteArrayLiteral("issued"));
    names.insert(SignatureExpiryRole, QByteArrayLiteral("signatureExpiry"));
    names.insert(SignatureFileRole, QByteArrayLiteral("signatureFile"));
    names.insert(CheckedRole, QByteArrayLiteral("checked"));
    names.insert(NeedsConfirmationRole, QByteArrayLiteral("needsConfirmation"));
    names.insert(ConflictsRole, QByteArrayLiteral("conflicts"));
    names.insert(BuiltInRole, QByteArrayLiteral("builtIn"));
    names.insert(SwitchedOffRole, QByteArrayLiteral("switchedOff"));
    return names;
}

void TrustListModel::refresh()
{
    beginResetModel();
    m_entries = rows();
    // Set before the reset ends, because views then ask for the row count at once and
    // ensureLoaded() would read the folders a second time.
    m_loaded = true;
    endResetModel();
}

bool TrustListModel::remove(int row)
{
    ensureLoaded();
    // The row comes from the page, so its range is checked before at() is used; a file not marked
    // removable is refused without any change.
    if (row < 0 || row >= m_entries.size() || !m_entries.at(row).removable) {
        return false;
    }
    // A copy, so that the paths do not depend on m_entries, which refresh() replaces.
    const Entry entry = m_entries.at(row);
    bool removed = OrvoTrustLists::remove(entry.path);
    // The signature file goes only after its list is gone; if the list could not be removed, the
    // pair stays together. The result is true only when every deletion tried has worked.
    if (removed && !entry.signatureFile.isEmpty()) {
        removed = OrvoTrustLists::remove(entry.signatureFile);
    }
    // Done even after a failed removal, since the list may be gone while its signature file
    // remains. The recheck comes before refresh().
    if (m_certificates) {
        m_certificates->recheckSignatures();
    }
    refresh();
    return removed;
}

bool TrustListModel::confirm(int row)
{
    ensureLoaded();
    // Only an entry awaiting confirmation is accepted, so confirming the same row again after its
    // state has changed returns false.
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).state != AwaitsConfirmation || !m_certificates) {
        return false;
    }
    // The file is identified by the hash of its content, not by its path or row.
    m_certificates->confirmTrustList(m_entries.at(row).contentHash);
    refresh();
    return true;
}
void TrustListModel::applySavedSwitches()
{
    const QStringList names = QSettings().value(switchedOffKey).toStringList();
    // With nothing saved, the library's own switches are left as they are instead of being set to
    // an empty list.
    if (!names.isEmpty()) {
        OrvoTrustLists::setSwitchedOff(names);
    }
}

void TrustListModel::setRemembersSwitches(bool remembers)
{
    m_remembersSwitches = remembers;
}

bool TrustListModel::setSwitchedOff(int row, bool off)
{
    ensureLoaded();
    // A request for the state the row already has returns false and triggers no recheck or saving.
    if (row < 0 || row >= m_entries.size() || !m_entries.at(row).builtIn || m_entries.at(row).switchedOff == off) {
        return false;
    }
    // Switches are kept by bare file name, not by full path, so they do not depend on the folder
    // the file lies in.
    const QString name = QFileInfo(m_entries.at(row).path).fileName();
    QStringList names = OrvoTrustLists::switchedOff();
    // Removing the name first serves both directions: switching on needs no more, and switching
    // off cannot leave a duplicate. With "b" and "c" off, switching "a" off gives "a", "b", "c"
    // after sorting.
    names.removeAll(name);
    if (off) {
        names.append(name);
    }
    names.sort();
    OrvoTrustLists::setSwitchedOff(names);
    if (m_remembersSwitches) {
        QSettings settings;
        if (names.isEmpty()) {
            // An empty set deletes the key, so the settings hold no entry when nothing is switched
            // off.
            settings.remove(switchedOffKey);
        } else {
            settings.setValue(switchedOffKey, names);
        }
    }
    // Follows the change in the library, so that the stored certificates are checked against the
    // new set of lists.
    if (m_certificates) {
        m_certificates->recheckSignatures();
    }
    refresh();
    return true;
}

void TrustListModel::updateTrustLists()
{
    // Made on the first call and then reused; as a child of this model it is deleted with it. The
    // signals are connected here once, so later calls do not double them.
    if (!m_updater) {
        m_updater = new TrustUpdater(this);
        connect(m_updater, &TrustUpdater::runningChanged, this, &TrustListModel::updatingChanged);
        connect(m_updater, &TrustUpdater::messageChanged, this, &TrustListModel::updateMessageChanged);
        connect(m_updater, &TrustUpdater::finished, this, [this](bool, bool changed) {
            // Acts on whether a file was replaced, not on overall success: when one list was
            // updated and another failed, the rows must still be read again.
            if (changed) {
                if (m_certificates) {
                    m_certificates->recheckSignatures();
                }
                refresh();
            }
        });
    }
    m_updater->readSettings(QSettings());
    m_updater->update();
}

bool TrustListModel::updating() const
{
    // Before the first update there is no updater, which reads as not running and as an empty
    // message.
    return m_updater && m_updater->running();
}

QString TrustListModel::updateMessage() const
{
    return m_updater ? m_updater->message() : QString();
}
