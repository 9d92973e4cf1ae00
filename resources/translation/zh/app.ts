<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LumoraAssistantApp</name>
    <message>
        <source>Find new version</source>
        <translation>发现新版本</translation>
    </message>
</context>
</TS>
