<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LMRAlertDialog</name>
    <message>
        <source>LMRAlertDialog</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LMRWebSandbox</name>
    <message>
        <source>The program runs as root, where the web pages (external sign-in, message viewer) cannot run in their sandbox and stay blank. Start it as your normal user. To run it as root anyway, start it with QTWEBENGINE_DISABLE_SANDBOX=1 set (the web pages then run without a sandbox).</source>
        <translation>程序正以 root 身份运行，网页（第三方登录、消息窗口）无法在沙箱中运行，只会显示空白。请以普通用户身份启动程序。如仍要以 root 身份运行，请设置 QTWEBENGINE_DISABLE_SANDBOX=1 后再启动（网页将在没有沙箱的情况下运行）。</translation>
    </message>
    <message>
        <source>This system does not let programs create user namespaces, which the sandbox of the web pages (external sign-in, message viewer) needs; without it they stay blank. Containers often run without them. Allow them (for example with sysctl kernel.unprivileged_userns_clone=1, or by starting the container with user namespaces), or start the program with QTWEBENGINE_DISABLE_SANDBOX=1 set (the web pages then run without a sandbox).</source>
        <translation>此系统不允许程序创建用户命名空间，而网页（第三方登录、消息窗口）的沙箱需要它；没有它网页只会显示空白。容器中常常没有用户命名空间。请允许使用用户命名空间（例如执行 sysctl kernel.unprivileged_userns_clone=1，或以启用用户命名空间的方式启动容器），或设置 QTWEBENGINE_DISABLE_SANDBOX=1 后再启动程序（网页将在没有沙箱的情况下运行）。</translation>
    </message>
    <message>
        <source>Web pages unavailable</source>
        <translation>网页无法显示</translation>
    </message>
</context>
</TS>
