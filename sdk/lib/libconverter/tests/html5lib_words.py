# The words a reader sees of each document, as html5lib builds its tree:
# texts in document order outside TITLE and STYLE, a line break after the
# content of each block element and BR, a blank after a table cell's.
# Reads documents separated by NUL bytes from argv[1] (Latin-1), writes one
# line of words per document to argv[2], says DONE and the count, and ends when its input
# closes.
import sys

try:
    import html5lib
except ImportError:
    sys.exit(3)

BLOCKS = {
    'address', 'blockquote', 'center', 'dd', 'del', 'dir', 'div', 'dl', 'dt', 'fieldset', 'form',
    'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'hr', 'ins', 'isindex', 'li', 'menu', 'noframes',
    'noscript', 'ol', 'p', 'pre', 'table', 'tbody', 'th', 'thead', 'tr', 'ul', 'br',
}
HIDDEN = {'title', 'style'}


def text_of_tree(root):
    out = []
    stack = [('open', root)]
    while stack:
        kind, item = stack.pop()
        if kind == 'text':
            out.append(item)
            continue
        if kind == 'close':
            if item.tag in BLOCKS:
                out.append('\n')
            elif item.tag == 'td':
                out.append(' ')
            continue
        if not isinstance(item.tag, str) or item.tag in HIDDEN:
            continue
        pending = []
        if item.text:
            pending.append(('text', item.text))
        for child in item:
            pending.append(('open', child))
            if child.tail:
                pending.append(('text', child.tail))
        pending.append(('close', item))
        stack.extend(reversed(pending))
    return ''.join(out)


count = 0
out = open(sys.argv[2], 'w', encoding='latin-1', newline='\n')
for doc in open(sys.argv[1], 'rb').read().decode('latin-1').split('\0'):
    root = html5lib.parse(doc, treebuilder='etree', namespaceHTMLElements=False)
    out.write(' '.join(text_of_tree(root).split()) + '\n')
    count += 1
out.close()
print('DONE %d' % count, flush=True)
sys.stdin.read()
