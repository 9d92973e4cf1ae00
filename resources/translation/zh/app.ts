<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LumoraAssistantApp</name>
    <message>
        <source>Find new version</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>立即更新</translation>
    </message>
    <message>
        <source>Next time</source>
        <translation>下次再说</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Please update DirectX End-User Runtimes first.</source>
        <translation>请先更新 DirectX 最终用户运行时。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Current network is not accessible.&lt;br/&gt;Please check your network.</source>
        <translation>当前网络不可用。&lt;br/&gt;请检查您的网络。</translation>
    </message>
    <message>
        <source>UHD</source>
        <translation>超清</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>标清</translation>
    </message>
    <message>
        <source>The data folder %1 cannot be created.&lt;br/&gt;Settings are kept only until the program ends.</source>
        <translation>无法创建数据文件夹 %1。&lt;br/&gt;设置仅保留到程序退出。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read and was left unchanged.&lt;br/&gt;Settings are kept only until the program ends.</source>
        <translation>无法读取设置文件 %1，该文件未被改动。&lt;br/&gt;设置仅保留到程序退出。</translation>
    </message>
    <message>
        <source>The settings file %1 was damaged and has been kept as %2.&lt;br/&gt;Default settings are used.</source>
        <translation>设置文件 %1 已损坏，原文件已保存为 %2。&lt;br/&gt;现使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be written.&lt;br/&gt;Changes will be lost when the program ends.</source>
        <translation>无法写入设置文件 %1。&lt;br/&gt;程序退出后更改将会丢失。</translation>
    </message>
</context>
</TS>
