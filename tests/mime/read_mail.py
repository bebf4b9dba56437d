# Reads one message from standard input as a standard mail reader does and tells what it found, a line for each
# header and for each leaf part: its type, file name, and the size and SHA-256 of its decoded content (text as UTF-8
# with LF line ends).
import email
import email.policy
import hashlib
import sys

message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
for name in ("From", "To", "Cc", "Bcc", "Subject"):
    if message[name] is not None:
        print(f"header\t{name}\t{message[name]}")
defects = len(message.defects)
for part in message.walk():
    defects += len(part.defects)
    if part.is_multipart():
        print(f"multipart\t{part.get_content_type()}")
        continue
    if part.get_content_maintype() == "text":
        content = part.get_content().replace("\r\n", "\n").encode("utf-8")
    elif part.get_content_type() == "message/rfc822":
        content = part.get_payload()[0].as_bytes() if isinstance(part.get_payload(), list) else part.get_payload(decode=True)
    else:
        content = part.get_payload(decode=True)
    name = part.get_filename() or "-"
    print(f"part\t{part.get_content_type()}\t{name}\t{len(content)}\t{hashlib.sha256(content).hexdigest()}")
print(f"defects\t{defects}")
