// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "holdergroups.h"

#include "certificatesmodel.h"

#include <orvolocalizedstring.h>

#include <QSettings>

using HolderMatching::Holder;
using HolderMatching::KeyPair;

namespace {
// Names of the two settings arrays and of the two fields in each entry. Saved choices are found
// again only under these exact strings, so changing one makes load() come back without them.
const QString sameKey = QStringLiteral("samePerson");
const QString apartKey = QStringLiteral("notSamePerson");
const QString firstKey = QStringLiteral("first");
const QString secondKey = QStringLiteral("second");

// An entry with an empty key, or one that pairs a key with itself, is dropped, as it says nothing
// about two holders. keyPair() puts the keys in order again, so an entry stored as (b, a) becomes
// (a, b), and a repeated one vanishes in the set.
QSet<KeyPair> readPairs(QSettings &settings, const QString &array)
{
    QSet<KeyPair> pairs;
    const int size = settings.beginReadArray(array);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString first = settings.value(firstKey).toString();
        const QString second = settings.value(secondKey).toString();
        if (!first.isEmpty() && !second.isEmpty() && first != second) {
            pairs.insert(HolderMatching::keyPair(first, second));
        }
    }
    settings.endArray();
    return pairs;
}

// The whole array is written anew each time. Removing it first matters when it shrinks: with 3
// pairs before and 1 now, the other two entries would otherwise stay in the settings. Sorting
// gives equal sets the same entries in the same order, which a QSet's own order doesn't promise.
void writePairs(QSettings &settings, const QString &array, const QSet<KeyPair> &pairs)
{
    QVector<KeyPair> sorted(pairs.cbegin(), pairs.cend());
    std::sort(sorted.begin(), sorted.end());
    settings.remove(array);
    settings.beginWriteArray(array, sorted.size());
    for (int i = 0; i < sorted.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(firstKey, sorted.at(i).first);
        settings.setValue(secondKey, sorted.at(i).second);
    }
    settings.endArray();
}
} // namespace

// update() matches old and new rows by this text alone, so it has to be unique among the rows. The
// letter in front keeps a heading with the key "7" apart from the certificate with id 7: h7
// against c7.
QString HolderGroups::Row::token() const
{
    return heading ? QLatin1Char('h') + key : QLatin1Char('c') + QString::number(id);
}

// The source's signals drive the rows from here on. Each slot first brings m_ids and m_holders
// into line with the store, one entry per store row; rebuild() then works out people and rows from
// them, and update() or a model reset announces the result. join() and split() change the pairs
// and then take the same way through update(). The source is a plain pointer that isn't deleted
// here, so it has to outlive the use of this model.
HolderGroups::HolderGroups(QAbstractItemModel *source, Storage storage, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(source)
{
    if (storage == InSettings) {
        m_settings = std::make_unique<QSettings>();
        // Comes before the first rebuild(), so that the remembered pairs already count in it.
        load();
    }
    const int rows = m_source->rowCount(QModelIndex());
    for (int i = 0; i < rows; ++i) {
        // Ids only count up and aren't given out again, so a certificate's token stays the same
        // while store rows shift around it.
        m_ids.append(m_nextId++);
        m_holders.append(HolderMatching::holderOf(m_source->index(i, 0).data(CertificatesModel::CertificateRole)));
    }
    // Nothing can be connected to this object yet, so the rows are filled in place without
    // announcing them.
    rebuild(&m_rows);

    connect(m_source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            sourceInserted(first, last);
        }
    });
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            sourceRemoved(first, last);
        }
    });
    connect(m_source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                sourceChanged(topLeft.row(), bottomRight.row());
            });
    // After these the old pairing of ids and store rows no longer holds, so every row gets a new
    // id and views start over.
    connect(m_source, &QAbstractItemModel::modelReset, this, &HolderGroups::sourceReset);
    connect(m_source, &QAbstractItemModel::layoutChanged, this, &HolderGroups::sourceReset);
    connect(m_source, &QAbstractItemModel::rowsMoved, this, &HolderGroups::sourceReset);
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
HolderGroups::~HolderGroups() = default;

int HolderGroups::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant HolderGroups::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    // During update() m_persons is already new while m_rows may still hold old rows, so an old
    // person number can lie past the end. With 3 people down to 2, a row still carrying number 2
    // gets no person instead of reading out of range.
    const Person *person = row.person >= 0 && row.person < m_persons.size() ? &m_persons.at(row.person) : nullptr;
    switch (role) {
    case HeadingRole:
        return row.heading;
    case PersonRole:
        return row.person;
    case PersonNameRole:
        return person ? personName(row.person) : QVariant();
    case BirthYearRole:
        return person ? person->birthYear : QVariant();
    case PersonCertificatesRole:
        return person ? person->sourceRows.size() : QVariant();
    default:
        break;
    }
    // A heading has no store row to ask, so beyond the roles above it has its text and nothing
    // else.
    if (row.heading) {
        return role == Qt::DisplayRole ? QVariant(row.text) : QVariant();
    }
    // A certificate the store has just removed, while its row goes.
    const auto source = m_sourceOfId.constFind(row.id);
    if (source == m_sourceOfId.cend()) {
        return {};
    }
    if (role == SourceRowRole) {
        return source.value();
    }
    return m_source->index(source.value(), 0).data(role);
}

Qt::ItemFlags HolderGroups::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return Qt::NoItemFlags;
    }
    // A heading names a person; only certificates are chosen.
    return m_rows.at(index.row()).heading ? Qt::ItemNeverHasChildren
                                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> HolderGroups::roleNames() const
{
    auto names = m_source->roleNames();
    names.insert(HeadingRole, QByteArrayLiteral("heading"));
    names.insert(PersonRole, QByteArrayLiteral("person"));
    names.insert(PersonNameRole, QByteArrayLiteral("personName"));
    names.insert(BirthYearRole, QByteArrayLiteral("birthYear"));
    names.insert(PersonCertificatesRole, QByteArrayLiteral("personCertificates"));
    names.insert(SourceRowRole, QByteArrayLiteral("sourceRow"));
    return names;
}

int HolderGroups::sourceRow(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).heading) {
        return -1;
    }
    // While update() runs, the id of a certificate that went may be gone from the hash although
    // its row is still here; the answer is then -1 too.
    return m_sourceOfId.value(m_rows.at(row).id, -1);
}

// m_rowOfSource describes the finished rows as soon as rebuild() has run, so in the middle of
// update() the number may not fit m_rows yet.
int HolderGroups::rowForSource(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < m_rowOfSource.size() ? m_rowOfSource.at(sourceRow) : -1;
}

bool HolderGroups::isUpdating() const
{
    // The comparison covers the time between the store's own change and the slot here, when the
    // store may already report 5 rows while m_ids still has 4.
    return m_updating || m_ids.size() != m_source->rowCount(QModelIndex());
}

bool HolderGroups::isHeading(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).heading;
}

int HolderGroups::personOfSource(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < m_personOfSource.size() ? m_personOfSource.at(sourceRow) : -1;
}

QString HolderGroups::personName(int person) const
{
    if (person < 0 || person >= m_persons.size()) {
        return {};
    }
    const QString &name = m_persons.at(person).name;
    // The substitute is put in here and not in rebuild(), so an empty name in m_persons still
    // means that none is known.
    return name.isEmpty() ? i18n("Name unknown") : name;
}

QString HolderGroups::personText(int person) const
{
    if (person < 0 || person >= m_persons.size()) {
        return {};
    }
    const Person &p = m_persons.at(person);
    // A birth year of 0 means that no certificate gave one. The count is passed first, as %1,
    // though it is shown last: the year 1964 and 2 certificates give the name followed by "(1964),
    // 2 certificates".
    if (p.birthYear > 0) {
        return i18np("%2 (%3), %1 certificate", "%2 (%3), %1 certificates", p.sourceRows.size(), personName(person),
                     p.birthYear);
    }
    return i18np("%2, %1 certificate", "%2, %1 certificates", p.sourceRows.size(), personName(person));
}

int HolderGroups::certificateCount(int person) const
{
    return person >= 0 && person < m_persons.size() ? m_persons.at(person).sourceRows.size() : 0;
}

// With store rows 2, 5 and 9 for one person, step 1 leads from 5 to 9, and from 9 to 9 again. A
// store row without a person is handed back unchanged.
int HolderGroups::nextInPerson(int sourceRow, int step) const
{
    const int person = personOfSource(sourceRow);
    if (person < 0) {
        return sourceRow;
    }
    const QVector<int> &rows = m_persons.at(person).sourceRows;
    const int at = int(rows.indexOf(sourceRow));
    return rows.at(std::clamp(at + step, 0, int(rows.size()) - 1));
}

int HolderGroups::nextPerson(int sourceRow, int step) const
{
    const int person = personOfSource(sourceRow);
    if (person < 0) {
        return sourceRow;
    }
    // The list has at least one row, as rebuild() makes people only from store rows. One step past
    // the last person gives that person's first certificate, which may differ from the row passed
    // in.
    return m_persons.at(std::clamp(person + step, 0, int(m_persons.size()) - 1)).sourceRows.constFirst();
}

bool HolderGroups::canSplit(int person) const
{
    // Distinct holder keys are counted, not certificates: three certificates under one key leave
    // nothing to part.
    return person >= 0 && person < m_persons.size() && m_persons.at(person).keys.size() > 1;
}

// One pair is enough to unite two people, since group() carries sameness on from holder to holder:
// if a belongs with b and c with d, the pair of a and c links all four. Pairs that kept the two
// sides apart are dropped, so that the two sets don't contradict each other. The references a and
// b point into m_persons, which update() replaces, so they mustn't be used after it.
void HolderGroups::join(int person, int other)
{
    if (person < 0 || other < 0 || person >= m_persons.size() || other >= m_persons.size() || person == other) {
        return;
    }
    const Person &a = m_persons.at(person);
    const Person &b = m_persons.at(other);
    for (const QString &ka : a.keys) {
        for (const QString &kb : b.keys) {
            m_apart.remove(HolderMatching::keyPair(ka, kb));
        }
    }
    m_same.insert(HolderMatching::keyPair(a.keys.constFirst(), b.keys.constFirst()));
    store();
    update();
}

// Every pair of the person's keys moves from m_same to m_apart; keys a, b and c give a-b, a-c and
// b-c. Both halves are needed. A pair left in m_same would unite the holders again, because
// group() doesn't check those against m_apart, and without the entry in m_apart a partial birth
// date could be matched to the fuller one again.
void HolderGroups::split(int person)
{
    if (!canSplit(person)) {
        return;
    }
    const QStringList keys = m_persons.at(person).keys;
    for (int i = 0; i < keys.size(); ++i) {
        for (int j = i + 1; j < keys.size(); ++j) {
            const KeyPair pair = HolderMatching::keyPair(keys.at(i), keys.at(j));
            m_same.remove(pair);
            m_apart.insert(pair);
        }
    }
    store();
    update();
}

void HolderGroups::sourceInserted(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        // Going upwards, each new entry lands at its final place, because those before it are
        // already in.
        m_ids.insert(i, m_nextId++);
        m_holders.insert(i, HolderMatching::holderOf(m_source->index(i, 0).data(CertificatesModel::CertificateRole)));
    }
    update();
}

void HolderGroups::sourceRemoved(int first, int last)
{
    m_ids.remove(first, last - first + 1);
    m_holders.remove(first, last - first + 1);
    update();
}

void HolderGroups::sourceChanged(int first, int last)
{
    // Keeps the range within the holders known here; an invalid index, for one, has row -1.
    first = std::max(first, 0);
    last = std::min(last, int(m_holders.size()) - 1);
    for (int i = first; i <= last; ++i) {
        m_holders[i] = HolderMatching::holderOf(m_source->index(i, 0).data(CertificatesModel::CertificateRole));
    }
    // The range is passed on because new certificate data may leave people and headings as they
    // were, and views still have to read these rows again.
    update(first, last);
}

void HolderGroups::sourceReset()
{
    beginResetModel();
    m_ids.clear();
    m_holders.clear();
    const int rows = m_source->rowCount(QModelIndex());
    for (int i = 0; i < rows; ++i) {
        m_ids.append(m_nextId++);
        m_holders.append(HolderMatching::holderOf(m_source->index(i, 0).data(CertificatesModel::CertificateRole)));
    }
    rebuild(&m_rows);
    endResetModel();
    Q_EMIT personsChanged();
}

// The people and the rows as they are now; the rows only into *rows.
void HolderGroups::rebuild(QVector<Row> *rows)
{
    m_sourceOfId.clear();
    for (int i = 0; i < m_ids.size(); ++i) {
        m_sourceOfId.insert(m_ids.at(i), i);
    }
    m_personOfSource = HolderMatching::group(m_holders, m_same, m_apart);
    // group() numbers people from 0 without gaps, so the highest number plus one is their count.
    // An empty list is handled apart, as max_element would return its end, which can't be read.
    const int count
        = m_personOfSource.isEmpty() ? 0 : *std::max_element(m_personOfSource.cbegin(), m_personOfSource.cend()) + 1;
    m_persons = QVector<Person>(count);
    for (int i = 0; i < m_personOfSource.size(); ++i) {
        Person &person = m_persons[m_personOfSource.at(i)];
        const Holder &holder = m_holders.at(i);
        person.sourceRows.append(i);
        if (!person.keys.contains(holder.key())) {
            person.keys.append(holder.key());
        }
    }
    for (int p = 0; p < m_persons.size(); ++p) {
        Person &person = m_persons[p];
        // The smallest key, whichever certificate it comes from, so the heading keeps its token
        // when the person's certificates change their order.
        person.key = *std::min_element(person.keys.cbegin(), person.keys.cend());
        person.name = m_holders.at(person.sourceRows.constFirst()).shown;
        // The first certificate with a birth date gives the year, which need not be the one that
        // gave the name.
        for (const int row : qAsConst(person.sourceRows)) {
            const QString &birth = m_holders.at(row).birth;
            if (!birth.isEmpty()) {
                person.birthYear = birth.leftRef(4).toInt();
                break;
            }
        }
    }

    rows->clear();
    // If store rows 0 and 2 are one person's and row 1 another's, the rows become heading, 0, 2,
    // heading, 1, and m_rowOfSource ends as 1, 4, 2.
    m_rowOfSource = QVector<int>(m_ids.size(), -1);
    const bool headings = m_persons.size() > 1;
    for (int p = 0; p < m_persons.size(); ++p) {
        if (headings) {
            Row heading;
            heading.heading = true;
            heading.key = m_persons.at(p).key;
            heading.person = p;
            heading.text = personText(p);
            rows->append(heading);
        }
        for (const int source : m_persons.at(p).sourceRows) {
            Row row;
            row.id = m_ids.at(source);
            row.person = p;
            m_rowOfSource[source] = rows->size();
            rows->append(row);
        }
    }
}

// Brings the rows from what they were to what they are now one step at a time, each announced,
// so that views and selections keep their place: rows that went, then rows moved or new.
void HolderGroups::update(int changedFirst, int changedLast)
{
    // Kept from before rebuild() replaces them, to compare the certificate counts further down.
    const QVector<Person> oldPersons = m_persons;
    QVector<Row> target;
    // The people are worked out anew; rows still shown keep their old data until they are announced.
    rebuild(&target);

    m_updating = true;
    QSet<QString> wanted;
    for (const Row &row : qAsConst(target)) {
        wanted.insert(row.token());
    }
    // Working from the end leaves the places of rows still to be checked unchanged. Neighbours
    // that go together are removed as one range.
    for (int last = m_rows.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_rows.at(last).token())) {
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).token())) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first;
    }

    // Only asked whether a token is there; the positions in it go stale with the first move or
    // insertion.
    QHash<QString, int> shown;
    for (int i = 0; i < m_rows.size(); ++i) {
        shown.insert(m_rows.at(i).token(), i);
    }
    // At each turn the rows before i already equal the target. Say c1 and c2 are shown and another
    // person's c3 arrives: a heading goes in at 0, c1 and c2 then match at 1 and 2, and the second
    // heading and c3 go in together as 3 to 4.
    for (int i = 0; i < target.size(); ++i) {
        const QString token = target.at(i).token();
        if (i < m_rows.size() && m_rows.at(i).token() == token) {
            continue;
        }
        if (shown.contains(token)) {
            // Row i was just found to differ and the rows before it hold other tokens, so the one
            // sought lies behind i and the search ends within the rows.
            int from = i + 1;
            while (m_rows.at(from).token() != token) {
                ++from;
            }
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), i);
            m_rows.move(from, i);
            endMoveRows();
            continue;
        }
        int end = i + 1;
        while (end < target.size() && !shown.contains(target.at(end).token())) {
            ++end;
        }
        beginInsertRows(QModelIndex(), i, end - 1);
        for (int k = i; k < end; ++k) {
            m_rows.insert(k, target.at(k));
        }
        endInsertRows();
        i = end - 1;
    }

    // Headings with new texts, certificates of a person counted anew, and what the store changed.
    int first = -1;
    int last = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Both lists now have the same tokens in the same order, so i means the same row in each
        // and only contents can differ.
        const Row &before = m_rows.at(i);
        const Row &now = target.at(i);
        const int source = now.heading ? -1 : m_sourceOfId.value(now.id, -1);
        const bool changed = before.person != now.person || before.text != now.text
            || (now.person >= 0 && now.person < oldPersons.size()
                && oldPersons.at(now.person).sourceRows.size() != m_persons.at(now.person).sourceRows.size())
            || (source >= 0 && source >= changedFirst && source <= changedLast);
        // A single range is announced from the first changed row to the last: changes in rows 1
        // and 5 go out as 1 to 5, unchanged rows included.
        if (changed) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    m_rows = target;
    if (first >= 0) {
        Q_EMIT dataChanged(index(first), index(last));
    }
    // Cleared before personsChanged() goes out, so its listeners no longer find an update in
    // progress, while those of dataChanged() above still do.
    m_updating = false;
    Q_EMIT personsChanged();
}

void HolderGroups::load()
{
    m_same = readPairs(*m_settings, sameKey);
    m_apart = readPairs(*m_settings, apartKey);
}

// With InMemory there is no settings object, and the pairs last only as long as this model.
void HolderGroups::store() const
{
    if (m_settings) {
        writePairs(*m_settings, sameKey, m_same);
        writePairs(*m_settings, apartKey, m_apart);
    }
}
