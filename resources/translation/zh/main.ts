<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainDialog</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Director</source>
        <translation>导播</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>互动消息</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Console</source>
        <translation>控制台</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Stop living before switching mode.&lt;br/&gt;Living now, do you want to stop it?</source>
        <translation>切换模式前请先停止直播。&lt;br/&gt;正在直播中，是否停止直播？</translation>
    </message>
    <message>
        <source>Living now, do you want to stop it?</source>
        <translation>正在直播中，是否停止直播？</translation>
    </message>
    <message>
        <source>Live Start</source>
        <translation>直播已开始</translation>
    </message>
    <message>
        <source>Failed to start live, please try again later.</source>
        <translation>开始直播失败，请稍后重试。</translation>
    </message>
    <message>
        <source>It's failed to save.</source>
        <translation>直播保存失败。</translation>
    </message>
    <message>
        <source>It's deleted by user.</source>
        <translation>直播已被用户删除。</translation>
    </message>
    <message>
        <source>It's deleted by admin.</source>
        <translation>直播已被管理员删除。</translation>
    </message>
    <message>
        <source>It's finished. You can playback it.</source>
        <translation>该直播已经结束，您可以进行回放。</translation>
    </message>
    <message>
        <source>Invalid record path.</source>
        <translation>无效的录制输出路径，请检查录制保存文件夹是否存在。</translation>
    </message>
    <message>
        <source>No enough space.</source>
        <translation>磁盘空间不足。</translation>
    </message>
    <message>
        <source>Unsupported output format.</source>
        <translation>不支持的输出格式。</translation>
    </message>
    <message>
        <source>Disconnected from server.</source>
        <translation>与服务器的连接已断开。</translation>
    </message>
    <message>
        <source>Error occured when connecting server.</source>
        <translation>连接服务器时发生错误。</translation>
    </message>
    <message>
        <source>Invalid live stream</source>
        <translation>无法访问指定的频道或流密钥。</translation>
    </message>
    <message>
        <source>Failed to connect server.</source>
        <translation>连接服务器失败。</translation>
    </message>
    <message>
        <source>Invalid output path.</source>
        <translation>无效的输出路径。</translation>
    </message>
    <message>
        <source>Last live is not stopped.&lt;br/&gt;Will you continue it?</source>
        <translation>上次直播尚未结束。&lt;br/&gt;是否继续直播？</translation>
    </message>
    <message>
        <source>Failed to resume living, do you want to stop it?</source>
        <translation>恢复直播失败，是否结束该直播？</translation>
    </message>
    <message>
        <source>Please start to live first.</source>
        <translation>请先开始直播。</translation>
    </message>
    <message>
        <source>Living on...Do you want to abort and exit?</source>
        <translation>正在直播中……是否结束直播并退出？</translation>
    </message>
    <message>
        <source>Failed to finish live, please check your network.</source>
        <translation>结束直播失败，请检查您的网络。</translation>
    </message>
</context>
<context>
    <name>ModePanelHost</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The streaming engine could not be started.</source>
        <translation>无法启动直播引擎。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The last start stopped while the scene was being restored. Start with an empty scene? The old scene is kept as a backup.</source>
        <translation>上次启动在恢复场景时中断。是否以空场景启动？原场景将保留为备份。</translation>
    </message>
</context>
<context>
    <name>LiveCtrlPanel</name>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>视频源</translation>
    </message>
    <message>
        <source>Clip</source>
        <translation>录屏</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>管理</translation>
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
    <name>LiveAdviceToasts</name>
    <message>
        <source>The stream keeps losing frames. Lower the quality in Settings, or let Auto Configuration choose it.</source>
        <translation>直播持续丢帧。请在设置中降低画质，或使用自动配置选择画质。</translation>
    </message>
    <message>
        <source>Your microphone is muted, but it hears you.</source>
        <translation>麦克风已静音，但它听到了你的声音。</translation>
    </message>
    <message>
        <source>Your microphone has heard nothing for a minute. Check in Settings that the right device is chosen and that it is plugged in.</source>
        <translation>麦克风已有一分钟没有收到任何声音。请在设置中检查是否选择了正确的设备，以及设备是否已连接。</translation>
    </message>
</context>
<context>
    <name>LiveSourceActions</name>
    <message>
        <source>1:1 Display</source>
        <translation>1:1显示</translation>
    </message>
    <message>
        <source>Fullscreen Display</source>
        <translation>全屏显示</translation>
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
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Keep Aspect</source>
        <translation>保持比例</translation>
    </message>
    <message>
        <source>Free Transform</source>
        <translation>自由变换</translation>
    </message>
    <message>
        <source>Mobile Source</source>
        <translation>手机投屏</translation>
    </message>
    <message>
        <source>Network Source</source>
        <translation>网络流</translation>
    </message>
    <message>
        <source>File Source</source>
        <translation>本地文件</translation>
    </message>
    <message>
        <source>Please remove mobile source first.</source>
        <translation>请先删除手机投屏。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Clip screen</source>
        <translation>自由录屏</translation>
    </message>
    <message>
        <source>Select window</source>
        <translation>选择窗口</translation>
    </message>
    <message>
        <source>Select game</source>
        <translation>选择游戏</translation>
    </message>
    <message>
        <source>Please remove free clip source first.</source>
        <translation>请先删除自由录屏。</translation>
    </message>
    <message>
        <source>Please remove monitor source first.</source>
        <translation>请先删除全屏。</translation>
    </message>
</context>
<context>
    <name>LiveResultDialog</name>
    <message>
        <source>Live Finished</source>
        <translation>直播已结束</translation>
    </message>
    <message>
        <source>Nick Name</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>UID: ------</source>
        <translation>UID: ------</translation>
    </message>
    <message>
        <source>Received gold coins</source>
        <translation>收到的金币</translation>
    </message>
    <message>
        <source>Fans</source>
        <translation>新增粉丝</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>评论</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>观看</translation>
    </message>
    <message>
        <source>Most</source>
        <translation>最高在线</translation>
    </message>
    <message>
        <source>Duration: ------</source>
        <translation>时长: ------</translation>
    </message>
    <message>
        <source>Lumora ID: %1</source>
        <translation>Lumora号: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>UserCardWidget</name>
    <message>
        <source>Nick name</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Enter living room »</source>
        <translation>进入直播间 »</translation>
    </message>
    <message>
        <source>Recv Coins</source>
        <translation>收到金币</translation>
    </message>
    <message>
        <source>Send Coins</source>
        <translation>送出金币</translation>
    </message>
    <message>
        <source>Following</source>
        <translation>关注</translation>
    </message>
    <message>
        <source>Fans</source>
        <translation>粉丝</translation>
    </message>
    <message>
        <source>ID %1</source>
        <translation>ID %1</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>It's not start or already finished.</source>
        <translation>直播尚未开始或已经结束。</translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Output quality (Auto selection by testing)</source>
        <translation>输出画质（可检测自动选择）</translation>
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
        <source>Output orientation</source>
        <translation>直播方向</translation>
    </message>
    <message>
        <source>Portrait (9:16)</source>
        <translation>竖屏 (9:16)</translation>
    </message>
    <message>
        <source>Landscape (16:9)</source>
        <translation>横屏 (16:9)</translation>
    </message>
    <message>
        <source>Landscape (4:3)</source>
        <translation>横屏 (4:3)</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Not Save</source>
        <translation>不保存</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>保存路径</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Use auto checking for proper quality</source>
        <translation>通过检测自动选择合适的画质</translation>
    </message>
    <message>
        <source>Auto Check</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>Share live to</source>
        <translation>直播分享到</translation>
    </message>
    <message>
        <source>Weibo</source>
        <translation>微博</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>桌面音频</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>禁用</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>No sound devices found. Is the sound server (PulseAudio or PipeWire) running?</source>
        <translation>未找到声音设备，声音服务（PulseAudio 或 PipeWire）是否在运行？</translation>
    </message>
    <message>
        <source>No microphone found.</source>
        <translation>未找到麦克风。</translation>
    </message>
    <message>
        <source>No desktop audio device found.</source>
        <translation>未找到桌面音频设备。</translation>
    </message>
    <message>
        <source>Choose the folder of recordings</source>
        <translation>选择录制文件夹</translation>
    </message>
    <message>
        <source>Noise suppression on the microphone</source>
        <translation>麦克风降噪</translation>
    </message>
    <message>
        <source>Tell me when I talk into the muted microphone</source>
        <translation>麦克风静音时说话，提醒我</translation>
    </message>
    <message>
        <source>Tell me when the microphone hears nothing for a minute</source>
        <translation>麦克风一分钟没有声音时，提醒我</translation>
    </message>
</context>
<context>
    <name>LMRUplinkSettings</name>
    <message>
        <source>At most %1 extra destinations can be added.</source>
        <translation>最多只能添加 %1 个额外推流目标。</translation>
    </message>
    <message>
        <source>Destination %1: the address must start with rtmp:// or rtmps://.</source>
        <translation>推流目标 %1：地址必须以 rtmp:// 或 rtmps:// 开头。</translation>
    </message>
    <message>
        <source>Destination %1: the address or the key is too long or has characters a server cannot take.</source>
        <translation>推流目标 %1：地址或密钥过长，或含有服务器无法接受的字符。</translation>
    </message>
    <message>
        <source>Destination %1 is the platform&apos;s own address: the broadcast goes there already.</source>
        <translation>推流目标 %1 与平台的推流地址相同：直播已经推送到那里。</translation>
    </message>
    <message>
        <source>Destination %1 is the same as destination %2.</source>
        <translation>推流目标 %1 与推流目标 %2 相同。</translation>
    </message>
    <message>
        <source>The destinations&apos; keys could not be saved in %1.</source>
        <translation>无法将推流目标的密钥保存到 %1。</translation>
    </message>
</context>
<context>
    <name>UplinkSettingsForm</name>
    <message>
        <source>Address (rtmp:// or rtmps://)</source>
        <translation>地址（rtmp:// 或 rtmps://）</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>码率</translation>
    </message>
    <message>
        <source>Lower the bitrate while the network is congested</source>
        <translation>网络拥堵时自动降低码率</translation>
    </message>
    <message>
        <source>Extra destinations</source>
        <translation>额外推流目标</translation>
    </message>
    <message>
        <source>Key (optional)</source>
        <translation>密钥（可选）</translation>
    </message>
</context>
</TS>
