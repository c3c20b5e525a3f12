#pragma once
// The cookie jar of a manager that sends through a TransferRelay. To the
// manager every host is 127.0.0.1 on some port, and a cookie jar tells hosts
// apart by name only, never by port; this one files and finds every cookie
// under the real address behind the relay's (its scheme too, so a secure
// cookie goes to https addresses only), as if there were no relay.
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>
#include <functional>

class RelayCookieJar : public QNetworkCookieJar
{
public:
    using RealUrl = std::function<QUrl(const QUrl&)>;
    RelayCookieJar(RealUrl realUrl, QObject* parent);

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;

private:
    RealUrl m_realUrl;
};
