<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AirConfigDialog</name>
    <message>
        <source>AirConfigDialog</source>
        <translation>直播设置</translation>
    </message>
    <message>
        <source>Live Config</source>
        <translation>直播设置</translation>
    </message>
    <message>
        <source>Normal Live</source>
        <translation>普通直播</translation>
    </message>
    <message>
        <source>Game Live</source>
        <translation>游戏直播</translation>
    </message>
    <message>
        <source>Paid Live</source>
        <translation>付费直播</translation>
    </message>
    <message>
        <source>Class Live</source>
        <translation>课程直播</translation>
    </message>
    <message>
        <source>Private Live</source>
        <translation>私密直播</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更换封面</translation>
    </message>
    <message>
        <source>Select game</source>
        <translation>选择游戏</translation>
    </message>
    <message>
        <source>Title (Required)</source>
        <translation>标题（必填）</translation>
    </message>
    <message>
        <source>#NewTopic</source>
        <translation>#添加话题</translation>
    </message>
    <message>
        <source>Paid Amount</source>
        <translation>付费金额</translation>
    </message>
    <message>
        <source>Please input some coins</source>
        <translation>请输入金币数</translation>
    </message>
    <message>
        <source>Coins</source>
        <translation>金币</translation>
    </message>
    <message>
        <source>Paid Tag</source>
        <translation>付费标签</translation>
    </message>
    <message>
        <source>Please select subscription tag</source>
        <translation>请选择订阅标签</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Single Paid</source>
        <translation>单次付费</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Copy Pass</source>
        <translation>复制密码</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>设置密码</translation>
    </message>
    <message>
        <source>Please input 4 digits of number</source>
        <translation>请输入4位数字</translation>
    </message>
    <message>
        <source>Select Paid Class</source>
        <translation>选择付费课程</translation>
    </message>
    <message>
        <source>Please select class</source>
        <translation>请选择课程</translation>
    </message>
    <message>
        <source>Select course</source>
        <translation>选择课程</translation>
    </message>
    <message>
        <source>No course found.</source>
        <translation>没有找到课程。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>开始直播</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Open file failed.</source>
        <translation>打开文件失败。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Current game is landscape only, please switch live mode in setting.</source>
        <translation>当前游戏仅支持横屏直播，请在设置中切换直播模式。</translation>
    </message>
    <message>
        <source>Password copied</source>
        <translation>密码已复制</translation>
    </message>
    <message>
        <source>Please enter a multiples of 10.</source>
        <translation>请输入10的倍数。</translation>
    </message>
    <message>
        <source>Please select course.</source>
        <translation>请选择课程。</translation>
    </message>
    <message>
        <source>The function is not available.</source>
        <translation>该功能暂未开放。</translation>
    </message>
    <message>
        <source>Please input 4 digits.</source>
        <translation>请输入4位数字。</translation>
    </message>
    <message>
        <source>Please select game.</source>
        <translation>请选择游戏。</translation>
    </message>
    <message>
        <source>Please input title!</source>
        <translation>请输入标题！</translation>
    </message>
    <message>
        <source>Please select an image for live cover.</source>
        <translation>请选择一张图片作为直播封面。</translation>
    </message>
    <message>
        <source>Open image file failure.</source>
        <translation>打开图片文件失败。</translation>
    </message>
    <message>
        <source>Cover image upload failed.</source>
        <translation>封面上传失败。</translation>
    </message>
    <message>
        <source>You&apos;re not verified.&lt;br/&gt;Please use mobile app to verify.&lt;br/&gt;Not have app? Please download it from </source>
        <translation>您还没有实名认证。&lt;br/&gt;请使用手机客户端进行认证。&lt;br/&gt;还没有客户端？请从这里下载：</translation>
    </message>
    <message>
        <source>Current account is living, do you want to stop it?</source>
        <translation>当前账号正在直播，是否结束该直播？</translation>
    </message>
    <message>
        <source>Create live failed.</source>
        <translation>创建直播失败。</translation>
    </message>
</context>
<context>
    <name>AirAdvanceConfigDialog</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>RTMP</source>
        <translation>推流地址</translation>
    </message>
    <message>
        <source>Please input rtmp address (Required)</source>
        <translation>请输入RTMP推流地址（必填）</translation>
    </message>
    <message>
        <source>Stream Key</source>
        <translation>推流密钥</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>选填</translation>
    </message>
    <message>
        <source>Video BitRate</source>
        <translation>视频码率</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>帧率</translation>
    </message>
    <message>
        <source>GOP (frames)</source>
        <translation>关键帧间隔（帧）</translation>
    </message>
    <message>
        <source>Audio BitRate</source>
        <translation>音频码率</translation>
    </message>
    <message>
        <source>Audio Sample Rate</source>
        <translation>音频采样率</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>声道数</translation>
    </message>
    <message>
        <source>Output Size</source>
        <translation>输出分辨率</translation>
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
        <source>Please input rtmp url!</source>
        <translation>请输入RTMP推流地址！</translation>
    </message>
    <message>
        <source>Please check input value!</source>
        <translation>请检查输入的参数！</translation>
    </message>
</context>
<context>
    <name>CourseItemView</name>
    <message>
        <source>Start datetime:</source>
        <translation>开课时间：</translation>
    </message>
</context>
<context>
    <name>GameSelectorDialog</name>
    <message>
        <source>Select Game</source>
        <translation>选择游戏</translation>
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
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please select game.</source>
        <translation>请选择游戏。</translation>
    </message>
</context>
<context>
    <name>PreAirConfigDialog</name>
    <message>
        <source>Live Config</source>
        <translation>直播设置</translation>
    </message>
    <message>
        <source>You have a preacquaintr
Do you want to start now?</source>
        <translation>您有一场预告直播
是否现在开始？</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更换</translation>
    </message>
    <message>
        <source>Title (Required)</source>
        <translation>标题（必填）</translation>
    </message>
    <message>
        <source>Tag 1</source>
        <translation>标签1</translation>
    </message>
    <message>
        <source>Tag 2</source>
        <translation>标签2</translation>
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
        <source>You're not verified.&lt;br/&gt;Please use mobile app to verify.&lt;br/&gt;Not have app? Please download it from </source>
        <translation>您还没有实名认证。&lt;br/&gt;请使用手机客户端进行认证。&lt;br/&gt;还没有客户端？请从这里下载：</translation>
    </message>
    <message>
        <source>Current account is living, do you want to stop it?</source>
        <translation>当前账号正在直播，是否结束该直播？</translation>
    </message>
    <message>
        <source>Create live failed.</source>
        <translation>创建直播失败。</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source> live</source>
        <translation> 开播</translation>
    </message>
</context>
<context>
    <name>TopicSelectorDialog</name>
    <message>
        <source>Select Topic</source>
        <translation>选择话题</translation>
    </message>
    <message>
        <source>#Search Topic</source>
        <translation>#搜索话题</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>No this topic, will you create one?</source>
        <translation>没有这个话题，是否创建一个？</translation>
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
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please select topic.</source>
        <translation>请选择话题。</translation>
    </message>
</context>
</TS>
