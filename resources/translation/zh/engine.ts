<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LMROBSService</name>
    <message>
        <source>Local</source>
        <translation>本地文件</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络流</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Screen Crop</source>
        <translation>自由录屏</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>游戏</translation>
    </message>
</context>
</TS>
