// The manager's filters and the rejection records in the reader's settings.
#include "CReaderModuleManager.h"

#include "CRegister.h"
#include "CSetup_CommandLine.h"
#include "CUP_Log.h"
#include "LogText.h"
#include "ModuleRules.h"
#include "UpdaterApp.h"

namespace {
// The key from which MajorUpdateChecked reads its rejected version and check count.
const QString kUpdaterKey = QStringLiteral("Software\\Velto Software\\Velto PDF Reader\\plugins\\Updater");
}

int CReaderModuleManager::CompareVersion(QString a, QString b)
{
    return ModuleRules::CompareVersion(a, b);
}

bool CReaderModuleManager::CheckModuleAvailable(MODULEINFO* module, QVector<_UpdaterInfo*>& local)
{
    return ModuleRules::CheckModuleAvailable(module, local, readerVersion());
}

// The flag is ignored; only the reader's version takes part.
bool CReaderModuleManager::CheckUpdaterAvailable(MODULEINFO* module, bool)
{
    return ModuleRules::CheckUpdaterAvailable(module, readerVersion());
}

bool CReaderModuleManager::CheckAutoupdateModuleAvailable(MODULEINFO* module, QVector<_UpdaterInfo*>& local)
{
    return ModuleRules::CheckAutoupdateModuleAvailable(module, local);
}

bool CReaderModuleManager::CheckForcedUpgradeVersion(MODULEINFO* module, QVector<_UpdaterInfo*>& local)
{
    return ModuleRules::CheckForcedUpgradeVersion(module, local);
}

void CReaderModuleManager::ParseHasRejectForceUpdaterInfo(QVector<_HasRejectForceUpdaterInfo*>& list)
{
    // No rejection of a forced upgrade is ever recorded, so there is nothing to load.
    qDeleteAll(list);
    list.clear();
}

bool CReaderModuleManager::CheckHasRejectForcedUpgrade(MODULEINFO* module,
                                                       QVector<_HasRejectForceUpdaterInfo*>& list)
{
    return ModuleRules::CheckHasRejectForcedUpgrade(module, list);
}

// Leaves the list as given; rejections of automatic updates are looked up one module at a time by
// ParseRejectAutoUpdateInfo.
void CReaderModuleManager::ParseHasRejectAutoUpdaterInfo(QVector<_HasRejectAutoUpdaterInfo*>&) {}

void CReaderModuleManager::DeleteHasRejectAutoUpdaterInfo(QVector<MODULEINFO*>&,
                                                          QVector<_HasRejectAutoUpdaterInfo*>&) {}

bool CReaderModuleManager::CheckMajorVersionUpgrade(QString version)
{
    CUP_Log::PrintLog(QStringLiteral("CheckMajorVersionUpgrade; version: %1").arg(LogText::peer(version)));
    return ModuleRules::CheckMajorVersionUpgrade(version, readerVersion());
}

bool CReaderModuleManager::DeletePatchUpdate()
{
    int updater = -1;
    int patch = -1;
    // The last match wins: with "Updater" at index 0 and "Patch" at 2 and 4, only record 4 is
    // destroyed. A single name containing both words sets both indices to itself.
    for (int i = 0; i < m_vecAvailable.size(); ++i) {
        const QString name = QString::fromStdString(m_vecAvailable.at(i)->name);
        if (name.contains(QLatin1String("Updater")))
            updater = i;
        if (name.contains(QLatin1String("Patch")))
            patch = i;
    }
    if (updater >= 0 && patch >= 0)
        destroyRecord(m_vecAvailable.at(patch));
    return true;
}

bool CReaderModuleManager::DeleteVeltoCloud()
{
    QVector<MODULEINFO*> internal;
    for (MODULEINFO* module : m_vecAvailable) {
        // The test on the internal-service text is case-sensitive: it must begin with "TRUE".
        if (module->update_mode == 2
            && QString::fromStdString(module->isInternalService).startsWith(QLatin1String("TRUE")))
            internal.append(module);
    }
    // Taken off the list they are nobody's: delete them rather than leak them.
    for (int i = internal.size() - 1; i >= 0; --i)
        destroyRecord(internal.at(i));
    return true;
}

void CReaderModuleManager::WriteRejectAutoUpdateInfo(QVector<MODULEINFO*> modules, bool)
{
    // Each offered version is stored as "AutoUpdate_" plus the module name; null entries are
    // skipped and the flag is unused.
    for (const MODULEINFO* module : modules) {
        if (!module)
            continue;
        CRegister::regSetString(QStringLiteral("AutoUpdate_") + QString::fromStdString(module->name),
                                QString(), QString::fromStdString(module->version));
    }
    // The reader version is stored with the records, so they count only for the reader that wrote
    // them.
    CRegister::regSetString(QStringLiteral("currentVersion"), QString(), readerVersion());
}

bool CReaderModuleManager::ParseRejectAutoUpdateInfo(std::string name, std::string version)
{
    const QString rejected =
        CRegister::regGetString(QStringLiteral("AutoUpdate_") + QString::fromStdString(name), QString());
    const QString current = CRegister::regGetString(QStringLiteral("currentVersion"), QString());
    const QString wanted = QString::fromStdString(version);
    // A record holds only while the stored currentVersion equals this reader's version. Example:
    // with AutoUpdate_X set to "2.1", an offer of "2.1" is rejected and "2.2" is not. After the
    // reader changes version, no record matches. An empty offered version never matches either.
    return !current.isEmpty() && current == readerVersion() && !wanted.isEmpty() && rejected == wanted;
}

void CReaderModuleManager::WriteRejectInfo() {}

bool CReaderModuleManager::CheckVersionUpdate()
{
    for (const MODULEINFO* module : m_vecAvailable) {
        // The comparison is exact, so only the lowercase "updater" type counts.
        if (module->module_type == "updater")
            return true;
    }
    return false;
}

bool CReaderModuleManager::MajorUpdateChecked(MODULEINFO* module)
{
    const QString rejected = CRegister::regGetString(kUpdaterKey, QStringLiteral("UpdateRejectVersion"));
    const quint32 count = CRegister::regGetDword(kUpdaterKey, QStringLiteral("MajorUpdateChecked"));
    const QString version = QString::fromStdString(module->version);
    CUP_Log::PrintLog(QStringLiteral("MajorUpdateChecked: UpdateRejectVersion(%1), MajorUpdateChecked(%2), version(%3)")
                          .arg(LogText::peer(rejected), QString::number(count), LogText::peer(version)));
    // When CompareVersion reports 1 for the offered version against the rejected one, the answer
    // is true whatever the count. Otherwise the answer is true only while the count is below 3, so
    // a count of 3 gives false.
    if (ModuleRules::CompareVersion(version, rejected) == 1)
        return true;
    return count < 3;
}
