/*
 * Holds the add-provider form and takes it through an asynchronous save. add() checks the input
 * and passes it to the accounts model, which either refuses at once or answers later through
 * settle(). Between the two isSaving_ blocks a second add(). reset() may come during that wait
 * when the sheet closes, and closedWhileSaving_ then tells settle() that nobody is looking at the
 * form any more.
 */
#include "aiusage_views/settings/AddProviderSheetModel.h"

#include "aiusage/ProviderAccount.h"
#include "aiusage_views/settings/ProviderAccountsModel.h"

#include <algorithm>

namespace kestrova::aiusage_views {

namespace {
aiusage::ProviderKind kindAt(int index) {
    // An index outside the list falls back to anthropic instead of reading past the end.
    return aiusage::provider_kind::allCases.value(index, aiusage::ProviderKind::anthropic);
}
} // namespace

AddProviderSheetModel::AddProviderSheetModel(QObject* parent) : QObject(parent) {}

AddProviderSheetModel::~AddProviderSheetModel() {
    key_.fill(QLatin1Char(' '));
}

void AddProviderSheetModel::setAccounts(ProviderAccountsModel* accounts) {
    if (accounts_ == accounts) return;
    accounts_ = accounts;
    emit accountsChanged();
}

void AddProviderSheetModel::setKindIndex(int index) {
    // Keeps the index valid for the list of kinds: -1 becomes 0, and a value past the end becomes
    // the last kind.
    index = std::clamp(index, 0, int(aiusage::provider_kind::allCases.size()) - 1);
    if (kindIndex_ == index) return;
    kindIndex_ = index;
    error_.clear(); // a change of kind clears the message; typing does not
    emit changed();
}

void AddProviderSheetModel::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    emit changed();
}

void AddProviderSheetModel::setLookback(int days) {
    // Limits the look-back to 1 to 31 days: 0 becomes 1 and 45 becomes 31.
    days = std::clamp(days, 1, 31);
    if (lookback_ == days) return;
    lookback_ = days;
    emit changed();
}

void AddProviderSheetModel::setKey(const QString& key) {
    // Compares canAdd() before and after, so the signal goes out when the button's state flips and
    // not on each keystroke.
    const bool could = canAdd();
    key_ = key;
    if (could != canAdd()) emit changed();
}

bool AddProviderSheetModel::canAdd() const { return !isSaving_ && !key_.trimmed().isEmpty(); }

QString AddProviderSheetModel::namePlaceholder() const { return aiusage::provider_kind::displayName(kindAt(kindIndex_)); }

QString AddProviderSheetModel::keyHelp() const {
    return ProviderAccountsModel::keyHelp(kindAt(kindIndex_));
}

QString AddProviderSheetModel::adminKeysUrl() const { return aiusage::provider_kind::adminKeysPage(kindAt(kindIndex_)); }

QString AddProviderSheetModel::note() const {
    return QStringLiteral("Kestrova only ever issues read-only usage requests with this key. It is written to your login "
                          "keyring and removed when you delete the provider.");
}

bool AddProviderSheetModel::add() {
    if (!canAdd()) return false;
    const aiusage::ProviderKind kind = kindAt(kindIndex_);
    if (!aiusage::provider_kind::acceptsKey(kind, key_)) {
        error_ = ProviderAccountsModel::keyRejection(kind);
        emit changed();
        return false;
    }
    // The answer may arrive after the sheet is destroyed. The callback then finds self null and
    // returns false, meaning the refusal was not shown here.
    QPointer<AddProviderSheetModel> self = this;
    const QString result =
        accounts_
            ? accounts_->addProvider(kindIndex_, name_, key_, lookback_,
                                     [self](const QString& failure) { return self && self->settle(failure); })
            : QStringLiteral("The provider accounts are not available.");
    // A non-empty result is an immediate refusal. The fields stay as typed so the user can correct
    // them.
    if (!result.isEmpty()) {
        error_ = result;
        emit changed();
        return false;
    }
    isSaving_ = true;
    error_.clear();
    emit changed();
    return true;
}

bool AddProviderSheetModel::settle(const QString& failure) {
    // Cleared before reset() below, which would otherwise take this as another close during a save
    // and set closedWhileSaving_ again.
    isSaving_ = false;
    // Closed while the keyring was busy: the page shows a refusal in place of the sheet.
    const bool showing = !closedWhileSaving_;
    closedWhileSaving_ = false;
    if (!failure.isEmpty() && showing) {
        error_ = failure;
        emit changed();
        return true;
    }
    // Reached on success, and on a refusal after the sheet was closed; added is emitted for
    // success alone.
    reset();
    if (failure.isEmpty()) emit added();
    return false;
}

void AddProviderSheetModel::reset() {
    // isSaving_ itself is left set, because the request is still running and canAdd() must stay
    // false until settle() is called.
    if (isSaving_) closedWhileSaving_ = true;
    kindIndex_ = 0;
    name_.clear();
    key_.fill(QLatin1Char(' '));
    key_.clear();
    lookback_ = 30;
    error_.clear();
    emit changed();
}

} // namespace kestrova::aiusage_views
