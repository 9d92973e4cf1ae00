<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CameraSelectorDialog</name>
    <message>
        <source>Select Camera</source>
        <translation>选择摄像头</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Face Slim</source>
        <translation>瘦脸</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Beauty White</source>
        <translation>美白</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>滤镜</translation>
    </message>
    <message>
        <source>Fresh</source>
        <translation>清新</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>暖阳</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>明亮</translation>
    </message>
    <message>
        <source>Mint</source>
        <translation>薄荷</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉嫩</translation>
    </message>
    <message>
        <source>Retro</source>
        <translation>复古</translation>
    </message>
    <message>
        <source>Sunny</source>
        <translation>日系</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>胶片</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Flip Horizontally</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <source>Flip Vertically</source>
        <translation>垂直翻转</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>No camera was found. Connect a camera and open this window again.</source>
        <translation>未检测到摄像头。请连接摄像头后重新打开此窗口。</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Failed to add camera. Please select another.</source>
        <translation>添加摄像头失败，请选择其他摄像头。</translation>
    </message>
</context>
<context>
    <name>FileSelectorDialog</name>
    <message>
        <source>Explore</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Select Video File</source>
        <translation>选择视频文件</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Failed to add file. Please select another.</source>
        <translation>添加文件失败，请选择其他文件。</translation>
    </message>
    <message>
        <source>FileSelectorDialog</source>
        <translation>选择视频文件</translation>
    </message>
</context>
<context>
    <name>FreeClipSelectorDialog</name>
    <message>
        <source>Tips: Double click selection to confirm. Press &apos;ECS&apos; to cancel.</source>
        <translation>提示：双击选区确认，按 ESC 取消。</translation>
    </message>
</context>
<context>
    <name>ImageSelectorDialog</name>
    <message>
        <source>ImageSelectorDialog</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Select Image File</source>
        <translation>选择图片文件</translation>
    </message>
</context>
<context>
    <name>MobileSelectorDialog</name>
    <message>
        <source>Please make sure device network is same as PC.</source>
        <translation>请确保手机与电脑处于同一网络。</translation>
    </message>
    <message>
        <source>Push the phone screen to:</source>
        <translation>在手机投屏应用中推流到：</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Select Mobile Device</source>
        <translation>手机投屏</translation>
    </message>
    <message>
        <source>Current device name: </source>
        <translation>当前设备名称：</translation>
    </message>
    <message>
        <source>No network connection found.</source>
        <translation>未找到可用的网络连接。</translation>
    </message>
</context>
<context>
    <name>MonitorSelectorDialog</name>
    <message>
        <source>MonitorSelectorDialog</source>
        <translation>全屏录制</translation>
    </message>
    <message>
        <source>Select the screen to capture</source>
        <translation>请选择要录制的屏幕</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>NetStreamSelectorDialog</name>
    <message>
        <source>Stream URL</source>
        <translation>流地址</translation>
    </message>
    <message>
        <source>rtmp://, http:// or https:// address</source>
        <translation>rtmp://、http:// 或 https:// 地址</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Network Source</source>
        <translation>网络流</translation>
    </message>
    <message>
        <source>Please input valid stream url.</source>
        <translation>请输入有效的流地址。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Failed to add netstream. Please select another.</source>
        <translation>添加网络流失败，请选择其他地址。</translation>
    </message>
</context>
<context>
    <name>TextSelectorDialog</name>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Please input text...</source>
        <translation>请输入文字...</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>下划线</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>竖排</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>字体颜色</translation>
    </message>
    <message>
        <source>BKG Color</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Scroll Speed</source>
        <translation>滚动速度</translation>
    </message>
    <message>
        <source>Add border</source>
        <translation>添加描边</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Extra size</source>
        <translation>固定大小</translation>
    </message>
    <message>
        <source>Marquee</source>
        <translation>跑马灯</translation>
    </message>
    <message>
        <source>Auto Wrap</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐方式</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Font color</source>
        <translation>字体颜色</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>Border color</source>
        <translation>描边颜色</translation>
    </message>
    <message>
        <source>Please input text content!</source>
        <translation>请输入文字内容！</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>WindowSelectorDialog</name>
    <message>
        <source>Please keep running the needed window</source>
        <translation>请保持所需窗口处于运行状态</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Select Window</source>
        <translation>选择窗口</translation>
    </message>
    <message>
        <source>Select Game Window</source>
        <translation>选择游戏窗口</translation>
    </message>
    <message>
        <source>Use anti-cheat compatibility hook</source>
        <translation>使用反作弊兼容模式</translation>
    </message>
    <message>
        <source>No game found. Capturing a game needs a running window manager.</source>
        <translation>未找到游戏。捕获游戏需要运行中的窗口管理器。</translation>
    </message>
    <message>
        <source>No window found. Capturing a window needs a running window manager.</source>
        <translation>未找到窗口。捕获窗口需要运行中的窗口管理器。</translation>
    </message>
</context>
<context>
    <name>LMRFileChoice</name>
    <message>
        <source>Media files (%1)</source>
        <translation>媒体文件 (%1)</translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation>图片 (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
</context>
</TS>
