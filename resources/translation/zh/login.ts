<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LoginDialog</name>
    <message>
        <source>LoginDialog</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Code Login</source>
        <translation>扫码登录</translation>
    </message>
    <message>
        <source>Cannot reach the server, retrying…</source>
        <translation>无法连接服务器，正在重试…</translation>
    </message>
    <message>
        <source>Scan QR code with Lumora app</source>
        <translation>请使用Lumora客户端扫描二维码</translation>
    </message>
    <message>
        <source>Download app</source>
        <translation>下载客户端</translation>
    </message>
    <message>
        <source>You can use third login</source>
        <translation>您还可以使用第三方账号登录</translation>
    </message>
    <message>
        <source>Warm hint</source>
        <translation>温馨提示</translation>
    </message>
    <message>
        <source>You don&apos;t have authorized to start living.&lt;br/&gt;Please download app to apply.</source>
        <translation>您还没有开播权限。&lt;br/&gt;请下载客户端申请。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>User authrorized failed</source>
        <translation>用户授权失败</translation>
    </message>
    <message>
        <source>The sign-in page cannot be shown: a part of the program is missing. Sign in with the QR code, or reinstall the program.</source>
        <translation>无法显示登录页面：程序缺少一个组成部分。请扫码登录，或重新安装程序。</translation>
    </message>
</context>
<context>
    <name>ThirdLoginDialog</name>
    <message>
        <source>Weibo Login</source>
        <translation>微博登录</translation>
    </message>
</context>
</TS>
