// Where the update service gives a package's MD5 digest, a package that does
// not match it is never unpacked or installed, whether it was just
// downloaded or found on disk from an earlier run; where it gives none, or
// something that is no digest, the package goes on as before.
#include "ManagerChainRun.h"

#include "CUP_Log.h"

#include <QCryptographicHash>
#include <QSettings>

namespace {

QString addon(const QString& name, const QString& size, const QString& url, const QString& md5)
{
    return QStringLiteral("<addon name=\"%1\" title=\"%1\" version=\"2.0\" size=\"%2\" url=\"%3\" "
                          "result=\"true\" module_type=\"service\" md5=\"%4\"/>\n")
        .arg(name, size, url, md5);
}

QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

class PackageChecksum : public ManagerChainRun
{
};

TEST_F(PackageChecksum, OnlyAPackageWithTheGivenDigestIsUsed)
{
    auto pkg = [](const char* installer) { return package(setupFor({installer}).c_str(), {{installer, installer}}); };
    const QByteArray matching = pkg("Match.pkg"), altered = pkg("Altered.pkg"), unchecked = pkg("Unchecked.pkg"),
                     none = pkg("None.pkg"), cached = pkg("Cached.pkg");
    server.setRoute("/pkg/M.kzip", matching);
    // Served whole and well formed, but not the package the digest names.
    server.setRoute("/pkg/A.kzip", altered);
    server.setRoute("/pkg/U.kzip", unchecked);
    server.setRoute("/pkg/N.kzip", none);
    server.setRoute("/pkg/C.kzip", cached);
    // A leftover of the offered size but another content.
    QByteArray leftover = cached;
    leftover[leftover.size() - 1] = char(leftover.at(leftover.size() - 1) ^ 1);
    writeFile(updaterFolder() + QStringLiteral("C.kzip"), leftover);

    auto size = [](const QByteArray& b) { return QString::number(b.size()); };
    offer(addon("Match", size(matching), url("/pkg/M.kzip"), md5Of(matching).toUpper())
          + addon("Altered", size(altered), url("/pkg/A.kzip"), md5Of(matching))
          + addon("Unchecked", size(unchecked), url("/pkg/U.kzip"), QStringLiteral("abc"))
          + addon("None", size(none), url("/pkg/N.kzip"), QString())
          + addon("Cached", size(cached), url("/pkg/C.kzip"), md5Of(cached)));
    ASSERT_EQ(manager->CountSelModules(), 5);
    QSettings(QStringLiteral("Velto Software"), QStringLiteral("Velto.PDF.Reader"))
        .setValue(QStringLiteral("Preferences/General/bDebugMode"), 1);
    CUP_Log::CreateLog();

    manager->Download(manager->GetSelModule(0));
    ASSERT_TRUE(outcomes.waitForFinals(5)) << outcomes.events.join(' ').toStdString();
    EXPECT_EQ(outcomes.finals(),
              QStringList({"Match:100", "Altered:-1", "Unchecked:100", "None:100", "Cached:100"}));
    EXPECT_EQ(installedNames(), QStringList({"Match.pkg", "Unchecked.pkg", "None.pkg", "Cached.pkg"}));
    // The refused package is not kept to be taken on a later run; the
    // leftover was replaced by a download.
    EXPECT_FALSE(QFile::exists(updaterFolder() + QStringLiteral("A.kzip")));
    EXPECT_EQ(server.requestCount("/pkg/C.kzip"), 1);

    // Each refusal says why, in the agent's log.
    QFile logFile(UpdaterApp::GetAppDatePath() + QStringLiteral("Log/UpdaterApp/Update.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("package refused: md5 %1 of the package is not the %2 the service gave")
                                 .arg(md5Of(altered), md5Of(matching))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("the package on disk is not taken: md5 %1 of the package is not the %2")
                                 .arg(md5Of(leftover), md5Of(cached))));
    EXPECT_TRUE(log.contains(QStringLiteral("the service's md5 is no digest: abc, package not checked")));
}
