/*
 * Files and finds each cookie under the address m_realUrl maps the manager's URL to, while the
 * base jar's own matching rules stay as they are.
 */
#include "RelayCookieJar.h"

RelayCookieJar::RelayCookieJar(RealUrl realUrl, QObject* parent)
    : QNetworkCookieJar(parent), m_realUrl(std::move(realUrl))
{
}

QList<QNetworkCookie> RelayCookieJar::cookiesForUrl(const QUrl& url) const
{
    return QNetworkCookieJar::cookiesForUrl(m_realUrl(url));
}

bool RelayCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    return QNetworkCookieJar::setCookiesFromUrl(cookieList, m_realUrl(url));
}
