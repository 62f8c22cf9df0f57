"""Writes a corpus of mails built with Python's email package, and what
Python's own parser (email.policy.default) reads from each of them.

Usage: mime_corpus.py <directory> <count>

Mails 0 to count - 1 are random; a few mails of rare forms, or that break a
rule, follow them.
For mail N the directory gets mail-N.eml (the bytes) and mail-N.expect: a
first line "case <name>" naming how the mail was made, then one line per
entity in depth-first order (the order of Message.walk()):

    <content type> <file name> <decoded body> <preamble> <epilogue>

separated by tabs; every value but the content type is hex, "-" for none.
The file name is Python's decoded name in the charset the mail wrote it in;
the body is get_payload(decode=True) of leaves; preamble and epilogue belong
to multiparts.
"""

import base64
import email
import email.policy
import os
import random
import sys
import urllib.parse
from email.charset import QP, Charset
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.message import MIMEMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliett "
         "kilo lima mike november oscar papa quebec romeo sierra tango "
         "uniform victor whiskey xray yankee zulu").split()
ACCENTED = ["héllo", "wörld", "çà", "naïve", "Grüße", "€uro", "日本語", "ñandú"]


def text(rng, lines, eight_bit=False):
    out = []
    for _ in range(lines):
        words = [rng.choice(WORDS) for _ in range(rng.randint(1, 14))]
        if eight_bit and rng.random() < 0.5:
            words.insert(rng.randint(0, len(words)), rng.choice(ACCENTED))
        out.append(" ".join(words))
    return "\n".join(out) + "\n"


def text_part(rng, subtype="plain"):
    kind = rng.choice(["7bit", "8bit", "qp", "base64"])
    body = text(rng, rng.randint(1, 30), eight_bit=kind != "7bit")
    if subtype == "html":
        body = "<html><body><p>" + body.replace("\n", "</p>\n<p>") + "</p></body></html>\n"
    if kind == "7bit":
        return MIMEText(body, subtype, "us-ascii")
    charset = Charset("utf-8")
    charset.body_encoding = {"8bit": None, "qp": QP, "base64": email.charset.BASE64}[kind]
    return MIMEText(body, subtype, charset)


def encoded_word(rng, name, charset):
    raw = name.encode(charset)
    if rng.random() < 0.5:
        return "=?%s?B?%s?=" % (charset, base64.b64encode(raw).decode())
    quoted = "".join(
        "_" if b == 32 else chr(b) if (48 <= b <= 57 or 65 <= b <= 90 or 97 <= b <= 122)
        else "=%02X" % b for b in raw)
    return "=?%s?Q?%s?=" % (charset, quoted)


def file_name(rng):
    """A file name and how to write it: (name, charset, form)."""
    base = rng.choice(["report", "photo", "invoice 2024", "data", "notes"])
    if rng.random() < 0.5:
        base += " " + rng.choice(ACCENTED)
    name = base + rng.choice([".pdf", ".jpg", ".zip", ".txt", ".exe", ".doc"])
    charset = "utf-8"
    try:
        name.encode("iso-8859-1")
        if rng.random() < 0.3:
            charset = "iso-8859-1"
    except UnicodeEncodeError:
        pass
    if all(ord(c) < 128 for c in name):
        form = rng.choice(["plain", "plain", "rfc2047", "rfc2231", "rfc2231-continued"])
    else:
        form = rng.choice(["rfc2047", "rfc2047-two-words", "rfc2231", "rfc2231-continued"])
    return name, charset, form


def name_parameters(rng, key, name, charset, form):
    """The parameter text (after '; ') that names the file."""
    if form == "plain":
        return '%s="%s"' % (key, name)
    if form == "rfc2047":
        return '%s="%s"' % (key, encoded_word(rng, name, charset))
    if form == "rfc2047-two-words":
        middle = len(name) // 2
        return '%s="%s %s"' % (key, encoded_word(rng, name[:middle], charset),
                               encoded_word(rng, name[middle:], charset))
    quoted = urllib.parse.quote(name.encode(charset), safe="")
    if form == "rfc2231":
        return "%s*=%s''%s" % (key, charset, quoted)
    sections = []
    size = max(3, len(quoted) // 3)
    first = True
    while quoted:
        piece, quoted = quoted[:size], quoted[size:]
        # A cut through an escape would break it; move the cut behind it.
        while quoted and "%" in piece[-2:]:
            piece, quoted = piece + quoted[0], quoted[1:]
        sections.append((piece, first))
        first = False
    return ";\n ".join(
        "%s*%d*=%s%s" % (key, i, charset + "''" if head else "", piece)
        for i, (piece, head) in enumerate(sections))


def attachment(rng):
    data = bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 3000)))
    name, charset, form = file_name(rng)
    kind = rng.choice(["application", "image", "octet"])
    if kind == "image":
        part = MIMEImage(data, "png")
    elif kind == "application":
        part = MIMEApplication(data, "pdf")
    else:
        part = MIMEBase("application", "octet-stream")
        part.set_payload(base64.encodebytes(data).decode())
        part["Content-Transfer-Encoding"] = "base64"
    where = rng.choice(["disposition", "disposition", "type"])
    if where == "disposition":
        part["Content-Disposition"] = "attachment; " + name_parameters(rng, "filename", name, charset, form)
    else:
        value = part["Content-Type"]
        del part["Content-Type"]
        part["Content-Type"] = value + "; " + name_parameters(rng, "name", name, charset, form)
    return part


def leaf(rng):
    return attachment(rng) if rng.random() < 0.4 else text_part(rng, rng.choice(["plain", "html"]))


def multipart(rng, depth):
    subtype = rng.choice(["mixed", "mixed", "alternative", "related"])
    if subtype == "alternative":
        parts = [text_part(rng, "plain"), text_part(rng, "html")]
    elif subtype == "related":
        parts = [text_part(rng, "html")]
        for index in range(rng.randint(1, 3)):
            image = MIMEImage(bytes(rng.getrandbits(8) for _ in range(rng.randint(10, 900))), "gif")
            image["Content-ID"] = "<image%d@example.test>" % index
            parts.append(image)
    else:
        parts = [entity(rng, depth + 1) for _ in range(rng.randint(1, 4))]
    message = MIMEMultipart(subtype)
    for part in parts:
        message.attach(part)
    if rng.random() < 0.3:
        message.preamble = "This is a multi-part message in MIME format."
    if rng.random() < 0.3:
        message.epilogue = rng.choice(["", "epilogue text", "two\nlines"])
    return message


def entity(rng, depth):
    roll = rng.random()
    if depth < 3 and roll < 0.25:
        return multipart(rng, depth)
    if depth < 3 and roll < 0.35:
        inner = mail(rng, depth + 1)
        return MIMEMessage(inner)
    return leaf(rng)


def mail(rng, depth=0):
    message = multipart(rng, depth) if rng.random() < 0.75 else leaf(rng)
    message["From"] = "Sender %d <sender%d@example.test>" % (depth, rng.randint(0, 99))
    message["To"] = "rcpt@example.test"
    message["Subject"] = " ".join(rng.choice(WORDS) for _ in range(4))
    if "MIME-Version" not in message:
        message["MIME-Version"] = "1.0"
    return message


def drop_final_boundary(data, message, keep_line_end):
    """The mail without its last closing delimiter line."""
    closing = b"--" + message.get_boundary().encode() + b"--"
    at = data.rfind(closing)
    if at < 0:
        return None
    start = at
    if not keep_line_end:
        if data[start - 2:start] == b"\r\n":
            start -= 2
        elif data[start - 1:start] == b"\n":
            start -= 1
    return data[:start]


def special():
    """Mails of rare forms or that break a rule, as (case, bytes): built by
    the package, then edited."""
    def base(bodies, content_types=True):
        message = MIMEMultipart("mixed", boundary="frontier")
        for body in bodies:
            message.attach(MIMEText(body, "plain", "us-ascii"))
        message["MIME-Version"] = "1.0"
        data = message.as_bytes(policy=email.policy.compat32.clone(linesep="\r\n"))
        if not content_types:
            data = data.replace(b'Content-Type: text/plain; charset="us-ascii"\r\n', b"")
        return data

    cases = []
    data = base(["first\n", "second\n"])
    cases.append(("close-with-blanks",
                  data.replace(b"--frontier--\r\n", b"--frontier--  \r\ntrailing text\r\n")))
    cases.append(("boundary-prefix-line",
                  data.replace(b"first\r\n", b"first\r\n--frontierXYZ is not a delimiter\r\nmore\r\n")))
    plain = MIMEApplication(b"\x00\x01binary payload\xff" * 20, "octet-stream")
    message = MIMEMultipart("mixed", boundary="frontier")
    message.attach(plain)
    data = message.as_bytes(policy=email.policy.compat32.clone(linesep="\r\n"))
    cases.append(("base64-with-stray-characters", data.replace(b"AAE", b"AA!*E", 1)))
    cases.append(("header-line-without-colon",
                  base(["body\n"]).replace(b"Content-Transfer-Encoding: 7bit\r\n",
                                           b"Content-Transfer-Encoding: 7bit\r\nno colon here\r\n")))
    cases.append(("parts-without-content-type", base(["one\n", "two\n"], content_types=False)))
    cases.append(("rfc2231-boundary",
                  base(["one\n", "two\n"]).replace(b'boundary="frontier"', b"boundary*=us-ascii''frontier")))
    cases.append(("rfc2231-boundary-sections",
                  base(["one\n"]).replace(b'boundary="frontier"', b'boundary*0="fron";\r\n boundary*1="tier"')))
    # A digest's parts are mails unless their header says otherwise.
    digest = MIMEMultipart("digest", boundary="frontier")
    for index in range(2):
        inner = MIMEMultipart("mixed", boundary="inner%d" % index)
        inner["Subject"] = "mail %d" % index
        inner.attach(MIMEText("text %d\n" % index, "plain", "us-ascii"))
        attached = MIMEApplication(b"\x00payload", "pdf")
        attached.add_header("Content-Disposition", "attachment", filename="a%d.pdf" % index)
        inner.attach(attached)
        digest.attach(MIMEMessage(inner))
    data = digest.as_bytes(policy=email.policy.compat32.clone(linesep="\r\n"))
    cases.append(("digest-of-untyped-mails", data.replace(b"Content-Type: message/rfc822\r\n", b"")))
    return cases


def hexed(value):
    if value is None:
        return "-"
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogateescape")
    return value.hex() if value else ""


def name_bytes(part, name):
    if name is None:
        return None
    if all(ord(c) < 128 for c in name):
        return name.encode()
    raw = " ".join(value for field, value in part.raw_items()
                   if field.lower() in ("content-disposition", "content-type"))
    charset = "iso-8859-1" if "iso-8859-1" in raw.lower() else "utf-8"
    return name.encode(charset)


def expectation(data):
    message = email.message_from_bytes(data, policy=email.policy.default)
    lines = []
    for part in message.walk():
        name = name_bytes(part, part.get_filename())
        body = None
        preamble = epilogue = None
        if part.is_multipart():
            preamble = part.preamble or ""
            epilogue = part.epilogue or ""
        elif part.get_content_maintype() != "message":
            body = part.get_payload(decode=True)
        lines.append("\t".join([part.get_content_type(), hexed(name), hexed(body), hexed(preamble),
                                hexed(epilogue)]))
    return lines


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20240611)
    for number in range(count):
        message = mail(rng)
        linesep = "\r\n" if number % 2 else "\n"
        data = message.as_bytes(policy=email.policy.compat32.clone(linesep=linesep))
        case = "crlf" if linesep == "\r\n" else "lf"
        if message.is_multipart() and number % 7 == 3:
            keep = number % 14 == 3
            cut = drop_final_boundary(data, message, keep)
            if cut is not None:
                data = cut
                case = "missing-close-keeping-line-end" if keep else "missing-close"
        write(directory, number, case, data)
    for offset, (case, data) in enumerate(special()):
        write(directory, count + offset, case, data)


def write(directory, number, case, data):
    stem = os.path.join(directory, "mail-%03d" % number)
    with open(stem + ".eml", "wb") as out:
        out.write(data)
    with open(stem + ".expect", "w") as out:
        out.write("case %s\n" % case)
        out.write("\n".join(expectation(data)) + "\n")


if __name__ == "__main__":
    main()
