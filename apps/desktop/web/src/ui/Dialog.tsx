import { X } from "lucide-react";
import { useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { Button } from "./Button";
import { cx } from "./classes";
import { useFocusTrap } from "./focusTrap";

export function Dialog({
  open,
  onClose,
  title,
  description,
  children,
  footer,
  wide = false,
}: {
  open: boolean;
  onClose: () => void;
  title: string;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}) {
  if (!open) return null;
  return createPortal(
    <DialogBox onClose={onClose} title={title} description={description} footer={footer} wide={wide}>
      {children}
    </DialogBox>,
    document.body,
  );
}

function DialogBox({
  onClose,
  title,
  description,
  children,
  footer,
  wide,
}: {
  onClose: () => void;
  title: string;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  wide: boolean;
}) {
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(box, true, onClose);
  return (
    <div
      className="overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={box} role="dialog" aria-modal="true" aria-labelledby={titleId} tabIndex={-1} className={cx("dialog", wide && "dialogWide")}>
        <div className="dialogHead">
          <div className="dialogTitles">
            <h2 id={titleId}>{title}</h2>
            {description ? <p className="muted">{description}</p> : null}
          </div>
          <Button variant="ghost" size="sm" icon={<X size={16} />} aria-label="Close" onClick={onClose} />
        </div>
        <div className="dialogBody">{children}</div>
        {footer ? <div className="dialogFoot">{footer}</div> : null}
      </div>
    </div>
  );
}
