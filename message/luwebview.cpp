/*
 * The page is created with the view as parent, so the view deletes it.
 */
#include "luwebview.h"

#include "luwebpage.h"

LuWebView::LuWebView(QWidget *parent) : QWebEngineView(parent), m_page(new LuWebPage(this))
{
    setPage(m_page);
}
