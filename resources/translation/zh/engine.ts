<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LMRHealthMark</name>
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
    <message>
        <source>Encoder: x264 %1, %2 threads</source>
        <translation>编码器：x264 %1，%2 个线程</translation>
    </message>
    <message>
        <source>Encoder: x264 %1</source>
        <translation>编码器：x264 %1</translation>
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
