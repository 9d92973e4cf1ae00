<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LMRHealthMark</name>
    <message>
        <source>Video bitrate: %1 of %2 kbit/s</source>
        <translation>视频码率：%1 / %2 kbit/s</translation>
    </message>
    <message>
        <source>(adapting, at its lowest)</source>
        <translation>（自适应中，已到最低）</translation>
    </message>
    <message>
        <source>(adapting)</source>
        <translation>（自适应中）</translation>
    </message>
    <message>
        <source>Destination %1: %2</source>
        <translation>推流目标 %1：%2</translation>
    </message>
    <message>
        <source>, %1 kbit/s, %2 dropped</source>
        <translation>，%1 kbit/s，丢帧 %2</translation>
    </message>
    <message>
        <source>, not reached yet</source>
        <translation>，尚未连上</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>正在重连</translation>
    </message>
    <message>
        <source>No figures yet</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <source>Live for %1</source>
        <translation>已直播 %1</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %1, next in %2 s</source>
        <translation>正在重连：第 %1 次，%2 秒后重试</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Stream: %1</source>
        <translation>推流：%1</translation>
    </message>
    <message>
        <source>Sent: %1 MB at %2 kbit/s</source>
        <translation>已发送：%1 MB，码率 %2 kbit/s</translation>
    </message>
    <message>
        <source>Frames lost in the last minute: %1 %</source>
        <translation>最近一分钟丢帧：%1 %</translation>
    </message>
    <message>
        <source>Frames sent: %1</source>
        <translation>已发送帧：%1</translation>
    </message>
    <message>
        <source>Dropped by the network: %1</source>
        <translation>网络丢帧：%1</translation>
    </message>
    <message>
        <source>Lagged in rendering: %1</source>
        <translation>渲染延迟帧：%1</translation>
    </message>
    <message>
        <source>Skipped by the encoder: %1</source>
        <translation>编码跳帧：%1</translation>
    </message>
    <message>
        <source>Recording: %1 MB</source>
        <translation>录制：%1 MB</translation>
    </message>
    <message>
        <source>CPU: %1 %</source>
        <translation>CPU：%1 %</translation>
    </message>
</context>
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
