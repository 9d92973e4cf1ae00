<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ThemeControlPanel</name>
    <message>
        <source>Horizonal Theme</source>
        <translation>横屏模板</translation>
    </message>
    <message>
        <source>Vertical Theme</source>
        <translation>竖屏模板</translation>
    </message>
    <message>
        <source>Local Theme</source>
        <translation>本地模板</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>加载</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Download failed or theme broken.</source>
        <translation>下载失败或模板已损坏。</translation>
    </message>
    <message>
        <source>Applying theme...</source>
        <translation>正在应用模板...</translation>
    </message>
    <message>
        <source>Save Theme</source>
        <translation>保存模板</translation>
    </message>
    <message>
        <source>Select Theme File</source>
        <translation>选择模板文件</translation>
    </message>
    <message>
        <source>Save successfully!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>The theme cannot be applied.&lt;br/&gt;%1</source>
        <translation>无法应用该模板。&lt;br/&gt;%1</translation>
    </message>
</context>
<context>
    <name>ThemeControlPanelItemView</name>
    <message>
        <source>Theme Name</source>
        <translation>模板名称</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>下载中...</translation>
    </message>
</context>
<context>
    <name>LMRThemeDocument</name>
    <message>
        <source>The value &quot;%1&quot; in the theme file has the wrong type.</source>
        <translation>模板文件中的“%1”类型错误。</translation>
    </message>
    <message>
        <source>The value &quot;%1&quot; of source %2 in the theme file has the wrong type.</source>
        <translation>模板文件第 %2 个源的“%1”类型错误。</translation>
    </message>
    <message>
        <source>The value &quot;%1&quot; of source %2 in the theme file is out of range.</source>
        <translation>模板文件第 %2 个源的“%1”超出范围。</translation>
    </message>
    <message>
        <source>The theme file is larger than %1 MB.</source>
        <translation>模板文件超过 %1 MB。</translation>
    </message>
    <message>
        <source>The theme file is not valid JSON: %1</source>
        <translation>模板文件不是有效的 JSON：%1</translation>
    </message>
    <message>
        <source>The theme file holds no theme.</source>
        <translation>模板文件中没有模板内容。</translation>
    </message>
    <message>
        <source>The theme file has too many sources (more than %1).</source>
        <translation>模板文件中的源过多（超过 %1 个）。</translation>
    </message>
    <message>
        <source>The theme file cannot be read.</source>
        <translation>无法读取模板文件。</translation>
    </message>
</context>
</TS>
