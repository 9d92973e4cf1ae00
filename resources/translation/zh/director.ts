<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>DirectorCtrlPanel</name>
    <message>
        <source>Sync</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>Copy the preview to the live window</source>
        <translation>把预览同步到直播窗口</translation>
    </message>
    <message>
        <source>Drag video to preview or live window</source>
        <translation>拖动视频到预览或直播窗口</translation>
    </message>
    <message>
        <source>Window %1</source>
        <translation>窗口 %1</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>上移一层</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>下移一层</translation>
    </message>
    <message>
        <source>Move Top</source>
        <translation>移至顶层</translation>
    </message>
    <message>
        <source>Move Bottom</source>
        <translation>移至底层</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>Rotate 90</source>
        <translation>顺时针旋转90度</translation>
    </message>
    <message>
        <source>Rotate -90</source>
        <translation>逆时针旋转90度</translation>
    </message>
    <message>
        <source>1:1 Display</source>
        <translation>1:1 显示</translation>
    </message>
    <message>
        <source>Fullscreen Display</source>
        <translation>全屏显示</translation>
    </message>
    <message>
        <source>Free Transform</source>
        <translation>自由缩放</translation>
    </message>
    <message>
        <source>Keep Aspect</source>
        <translation>保持比例</translation>
    </message>
</context>
<context>
    <name>DirectorLiveFrame</name>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>减小音量</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>增大音量</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始直播</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止直播</translation>
    </message>
</context>
<context>
    <name>DirectorPreviewFrame</name>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Template 1</source>
        <translation>模板 1</translation>
    </message>
    <message>
        <source>Template 2</source>
        <translation>模板 2</translation>
    </message>
    <message>
        <source>Template 3</source>
        <translation>模板 3</translation>
    </message>
    <message>
        <source>Template 4</source>
        <translation>模板 4</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Assets</source>
        <translation>素材</translation>
    </message>
</context>
<context>
    <name>DirectorVideoDeleteWidget</name>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>DirectorVideoSourceFrame</name>
    <message>
        <source>Add Source</source>
        <translation>添加视频源</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>监听</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>None Mute</source>
        <translation>取消静音</translation>
    </message>
    <message>
        <source>None Global</source>
        <translation>取消监听</translation>
    </message>
    <message>
        <source>Stop output</source>
        <translation>停止监听</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>监听输出</translation>
    </message>
    <message>
        <source>Camera Source</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>File Source</source>
        <translation>本地视频</translation>
    </message>
    <message>
        <source>Network Source</source>
        <translation>网络视频流</translation>
    </message>
</context>
</TS>
