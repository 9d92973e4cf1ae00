<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LuMessage</name>
    <message>
        <source>互动消息</source>
        <translation>互动消息</translation>
    </message>
    <message>
        <source>控制面板</source>
        <translation>控制面板</translation>
    </message>
</context>
</TS>
