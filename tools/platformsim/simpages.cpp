// Pages, pictures and files of the simulated platform (everything outside the signed API).
#include "simcontent.h"
#include "simplatform.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

using SimContent::escape;
using SimContent::page;

// Answers every path outside /openapi. The upload test is checked first because it is the only
// page taking POST. Everything after it is GET or HEAD only. Exact paths are matched first, then
// file patterns, then /static/, then the fixed pages, and a 404 naming the path ends the chain.
SimHttpResponse SimPlatform::routePage(const SimHttpRequest &request)
{
    const QString &path = request.path;
    // The upload test needs a POST whose form body starts with "fileData="; it answers "OK" after
    // m_uploadDelay plus any link-rate wait.
    if (path == QLatin1String("/chinanetcenter/wangsu_test.flv")) {
        if (request.method != "POST" || !request.body.startsWith("fileData="))
            return SimHttpResponse::error(400, QStringLiteral("The upload test expects a fileData form."));
        SimHttpResponse r = SimHttpResponse::data("OK", "text/plain; charset=utf-8");
        r.delayMs = m_uploadDelay;
        // A 1,000,000-byte body at 100,000 bytes/s gives linkMs 10,000. If reading it took
        // receiveMs 2,000, another 8,000 ms is added. The clamp to 0..600,000 keeps a read slower
        // than the rate from subtracting, and caps the wait at 10 minutes.
        if (m_uploadRate > 0) {
            // A link of that rate would still be carrying the body: answer when it would have arrived.
            const qint64 linkMs = qint64(request.body.size()) * 1000 / m_uploadRate;
            r.delayMs += int(qBound<qint64>(0, linkMs - request.receiveMs, 10 * 60 * 1000));
        }
        return r;
    }
    if (request.method != "GET" && request.method != "HEAD")
        return SimHttpResponse::error(405, QStringLiteral("Only GET is served here."));

    if (path == QLatin1String("/"))
        return SimHttpResponse::html(
            page(QStringLiteral("Lumora platform simulator"),
                 QStringLiteral(
                     "<h2>Lumora platform simulator</h2><p>API: <code>%1/openapi/…</code></p>"
                     "<p>Accounts: 10001 Lumora Demo (may broadcast), 10002 Lumora Viewer (no permission), "
                     "10003 Unverified Streamer.</p><p>Control: <code>%1/__sim/state</code></p>")
                     .arg(escape(base()))));
    // The picture is drawn from the fully decoded code text; a missing or empty code gives 400.
    if (path == QLatin1String("/www/qrcode/qrpng")) {
        const QString code = request.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        if (code.isEmpty())
            return SimHttpResponse::error(400, QStringLiteral("Missing code."));
        return SimHttpResponse::data(SimContent::qrPicture(code), "image/png");
    }
    if (path == QLatin1String("/www/web_live/live_message"))
        return pageMessage(request);
    if (path == QLatin1String("/member/thirdlogin/login"))
        return pageThirdLogin(request);
    // An unknown or missing member falls back to m_loginAccount, so the link always issues a code.
    // The redirect to the done page carries it, and apiThirdLogin later exchanges it once.
    if (path == QLatin1String("/member/thirdlogin/authorize")) {
        QString member = request.query.queryItemValue(QStringLiteral("member"));
        if (!m_accounts.contains(member))
            member = m_loginAccount;
        const QString code = issueThirdLoginCode(member);
        return SimHttpResponse::redirect(
            base() + QStringLiteral("/member/thirdlogin/done?code=%1&state=lumora").arg(code));
    }
    // Sends the fixed error pair to the same done page that a successful sign-in reaches.
    if (path == QLatin1String("/member/thirdlogin/deny"))
        return SimHttpResponse::redirect(
            base() + QStringLiteral("/member/thirdlogin/done?error_code=21330&error=access_denied"));
    // Landing page for both outcomes; it shows the same text whatever query it gets.
    if (path == QLatin1String("/member/thirdlogin/done"))
        return SimHttpResponse::html(page(QStringLiteral("Weibo sign-in"),
                                          QStringLiteral("<h3>Done</h3><p>You can close this window.</p>")));
    if (path == QLatin1String("/wstCeba/cdn/detect!getCdnIp.action"))
        return cdnNodes(request);

    // Compiled once. The character classes keep the captured names free of '/' and '.' segments,
    // so the looked-up file stays in uploads/ or themes/ under m_dataDir.
    static const QRegularExpression uploadRe(QStringLiteral("^/uploads/([A-Za-z0-9_-]+\\.jpg)$"));
    static const QRegularExpression themeZipRe(QStringLiteral("^/themes/(\\d+)\\.zip$"));
    static const QRegularExpression themeThumbRe(QStringLiteral("^/themes/(\\d+)/thumb\\.jpg$"));
    static const QRegularExpression liveRe(QStringLiteral("^/www/live/([A-Za-z0-9]+)$"));
    // Reads the whole file into memory; a missing or unreadable file gives 404.
    auto serveFile = [this](const QString &relative, const QByteArray &type) {
        QFile file(QDir(m_dataDir).filePath(relative));
        if (!file.open(QIODevice::ReadOnly))
            return SimHttpResponse::error(404, QStringLiteral("Not found."));
        return SimHttpResponse::data(file.readAll(), type);
    };
    QRegularExpressionMatch m = uploadRe.match(path);
    if (m.hasMatch())
        return serveFile(QStringLiteral("uploads/") + m.captured(1), "image/jpeg");
    m = themeZipRe.match(path);
    if (m.hasMatch())
        return serveFile(QStringLiteral("themes/%1.zip").arg(m.captured(1)), "application/zip");
    m = themeThumbRe.match(path);
    // The address /themes/<id>/thumb.jpg maps to the file themes/<id>-thumb.jpg written by
    // prepareFiles.
    if (m.hasMatch())
        return serveFile(QStringLiteral("themes/%1-thumb.jpg").arg(m.captured(1)), "image/jpeg");
    m = liveRe.match(path);
    if (m.hasMatch())
        return pageLive(m.captured(1));
    // staticPicture checks its own stricter pattern and answers 404 itself.
    if (path.startsWith(QLatin1String("/static/")))
        return staticPicture(path);

    if (path == QLatin1String("/www/course/admin"))
        return SimHttpResponse::html(
            page(QStringLiteral("Course administration"),
                 QStringLiteral("<h2>Course administration</h2>"
                                "<p>Courses of the demo account are managed here.</p>")));
    if (path == QLatin1String("/www/download"))
        return SimHttpResponse::html(page(
            QStringLiteral("Download"), QStringLiteral("<h2>Lumora apps</h2><p>Nothing to download from the "
                                                       "simulator.</p>")));
    if (path == QLatin1String("/www/help"))
        return SimHttpResponse::html(page(QStringLiteral("Help"), QStringLiteral("<h2>Help</h2>")));
    return SimHttpResponse::error(404, QStringLiteral("Not found: %1").arg(path));
}

// Checks run in order: the page signature over memberid, scid, token and time with the simulator
// secret (403), then that the token belongs to that member (403), then that the broadcast exists
// and is owned by them (404). Missing query items read as empty strings, and an empty time or sign
// is refused before any signature is computed.
SimHttpResponse SimPlatform::pageMessage(const SimHttpRequest &request)
{
    auto item = [&request](const char *key) {
        return request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString memberId = item("memberid"), scid = item("scid"), token = item("token"),
                  time = item("time"), sign = item("sign");
    if (time.isEmpty() || sign.isEmpty() ||
        SimSigning::pageSignature(memberId, scid, token, time, LMRPlatformSimulator::secret) != sign)
        return SimHttpResponse::html(
            page(QStringLiteral("Refused"),
                 QStringLiteral("<h3>Invalid signature</h3><p>The page address is not "
                                "signed correctly.</p>")),
            403);
    const SimAccount *account = accountByToken(token);
    if (!account || account->memberId != memberId)
        return SimHttpResponse::html(
            page(QStringLiteral("Refused"),
                 QStringLiteral("<h3>Not signed in</h3><p>The token is not valid for "
                                "this member.</p>")),
            403);
    // Another member's scid gets the same 404 as an unknown one.
    const auto b = m_broadcasts.constFind(scid);
    if (b == m_broadcasts.constEnd() || b->memberId != memberId)
        return SimHttpResponse::html(
            page(QStringLiteral("Not found"), QStringLiteral("<h3>No such broadcast</h3>")), 404);

    // The title falls back to "Interactive messages" when the broadcast has none; title, nickname
    // and scid are HTML-escaped. The script adds a message every 4 s, newest first, and keeps at
    // most 30; message n uses name n%5 and word (n*3)%5, so n = 1 pairs names[1] with words[3].
    const QString body =
        QStringLiteral(
            "<h3>%1</h3><p class=\"muted\">%2 · broadcast %3</p>"
            "<p><a id=\"link-sei\" class=\"button\" "
            "href=\"lumoratool://x/action?name=push_sei&amp;data=vote-1&amp;expiredin=10\">Start vote "
            "(SEI)</a>"
            "<a id=\"link-sei-gift\" class=\"button\" "
            "href=\"lumoratool://x/action?name=push_sei&amp;data=gift-rocket&amp;expiredin=5\">Show gift "
            "(SEI)</a></p>"
            "<p><a id=\"link-https\" href=\"https://127.0.0.1/lumora/help\">Help for interactive "
            "messages</a></p>"
            "<div id=\"messages\">"
            "<div class=\"msg\"><b>Mia</b>: Hello from the chat!</div>"
            "<div class=\"msg\"><b>Leo</b>: The picture looks great.</div>"
            "<div class=\"msg\"><b>小明</b>: 主播好！</div></div>"
            "<script>var names=['Ava','Noah','Zoe','Kai','小红'];var words=['Nice!','Hi there','👍','Where is "
            "this?','加油'];var n=0;setInterval(function(){var "
            "d=document.createElement('div');d.className='msg';"
            "d.textContent=names[n%5]+': '+words[(n*3)%5];n++;var m=document.getElementById('messages');"
            "m.insertBefore(d,m.firstChild);if(m.children.length>30)m.removeChild(m.lastChild);},4000);</"
            "script>")
            .arg(escape(b->title.isEmpty() ? QStringLiteral("Interactive messages") : b->title),
                 escape(account->nickname), escape(scid));
    return SimHttpResponse::html(page(QStringLiteral("Interactive messages"), body));
}

// Only type "1" is handled; anything else gives 400. AutoCode issues a code for m_loginAccount and
// redirects straight to the done page, AutoError redirects with the error pair, and Page, the
// default after reset, falls through to a page whose links call authorize for member 10001 or
// 10002, or deny.
SimHttpResponse SimPlatform::pageThirdLogin(const SimHttpRequest &request)
{
    if (request.query.queryItemValue(QStringLiteral("type")) != QLatin1String("1"))
        return SimHttpResponse::html(
            page(QStringLiteral("Sign-in"), QStringLiteral("<h3>Unknown account type</h3>")), 400);
    switch (m_thirdLoginMode) {
    case LMRPlatformSimulator::ThirdLoginMode::AutoCode: {
        const QString member = m_loginAccount;
        const QString code = issueThirdLoginCode(member);
        return SimHttpResponse::redirect(
            base() + QStringLiteral("/member/thirdlogin/done?code=%1&state=lumora").arg(code));
    }
    case LMRPlatformSimulator::ThirdLoginMode::AutoError:
        return SimHttpResponse::redirect(
            base() + QStringLiteral("/member/thirdlogin/done?error_code=21330&error=access_denied"));
    case LMRPlatformSimulator::ThirdLoginMode::Page:
        break;
    }
    return SimHttpResponse::html(
        page(QStringLiteral("Weibo sign-in"),
             QStringLiteral(
                 "<h2>Weibo</h2><p>Lumora asks to use your Weibo account to sign in.</p>"
                 "<p><a id=\"authorize\" class=\"button\" href=\"/member/thirdlogin/authorize?member=10001\">"
                 "Authorize as Lumora Demo</a></p>"
                 "<p><a id=\"authorize-viewer\" class=\"button\" "
                 "href=\"/member/thirdlogin/authorize?member=10002\">Authorize as Lumora Viewer "
                 "(no broadcast permission)</a></p>"
                 "<p><a id=\"deny\" href=\"/member/thirdlogin/deny\">Deny</a></p>")));
}

// An unknown scid gives 404. Title and address are escaped; the status is the broadcast's stored
// number.
SimHttpResponse SimPlatform::pageLive(const QString &scid)
{
    const auto b = m_broadcasts.constFind(scid);
    if (b == m_broadcasts.constEnd())
        return SimHttpResponse::html(
            page(QStringLiteral("Not found"), QStringLiteral("<h3>No such broadcast</h3>")), 404);
    const QString url = rtmpUrl(*b);
    return SimHttpResponse::html(page(
        b->title, QStringLiteral("<h2>%1</h2><p>Status: %2</p><p>Watch it with <code>ffplay %3</code></p>")
                      .arg(escape(b->title))
                      .arg(b->status)
                      .arg(escape(url))));
}

SimHttpResponse SimPlatform::cdnNodes(const SimHttpRequest &request)
{
    const QString domain = request.query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded);
    if (domain.isEmpty())
        return SimHttpResponse::json(QJsonArray());
    const QString ip = QStringLiteral("127.0.0.1:%1").arg(m_port);
    return SimHttpResponse::json(QJsonArray{
        QJsonObject{{"province", "Beijing"}, {"isp", "Telecom"}, {"ip", ip}, {"domain", domain}},
        QJsonObject{{"province", "Shanghai"}, {"isp", "Unicom"}, {"ip", ip}, {"domain", domain}},
    });
}

SimHttpResponse SimPlatform::staticPicture(const QString &path)
{
    static const QRegularExpression re(
        QStringLiteral("^/static/(avatar|game|course|cover)/([A-Za-z0-9_-]+)\\.png$"));
    const QRegularExpressionMatch m = re.match(path);
    if (!m.hasMatch())
        return SimHttpResponse::error(404, QStringLiteral("Not found."));
    const QString kind = m.captured(1);
    const int size = kind == QLatin1String("avatar") ? 200 : kind == QLatin1String("game") ? 120 : 300;
    return SimHttpResponse::data(SimContent::picture(kind + QLatin1Char('/') + m.captured(2), size, size),
                                 "image/png");
}
