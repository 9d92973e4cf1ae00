<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AutoConfigDialog</name>
    <message>
        <source>Checking environment</source>
        <translation>环境检测</translation>
    </message>
    <message>
        <source>Checking live environment</source>
        <translation>正在检测直播环境</translation>
    </message>
    <message>
        <source>Please pausing uploading/downloading while checking...</source>
        <translation>检测过程中请暂停上传/下载...</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横屏</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>竖屏</translation>
    </message>
    <message>
        <source>Check finished</source>
        <translation>检测完成</translation>
    </message>
    <message>
        <source>Auto config %1 mode, please select orientation</source>
        <translation>已为您自动配置%1模式，请选择直播方向</translation>
    </message>
    <message>
        <source>Check failed</source>
        <translation>检测失败</translation>
    </message>
    <message>
        <source>Please check network connection and try again.</source>
        <translation>请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>标清</translation>
    </message>
</context>
</TS>
