import "./feedback.css";
import { useMutation } from "@tanstack/react-query";
import { Bug, Camera, Lightbulb } from "lucide-react";
import { useRef, useState, type PointerEvent } from "react";
import { commandClient } from "../../api/commandClient";
import { actionMutation } from "../../api/dispatchAction";
import { normalizeError } from "../../api/errors";
import { toastFailure } from "../../api/errorToast";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { TextArea, TextInput } from "../../ui/Field";
import { Segmented } from "../../ui/Segmented";
import { toast } from "../../ui/toast";
import { cropRect, emailError, fullBox, isFullBox, messageError, normaliseBox, screenshotFileError, type CropBox } from "./feedbackForm";

type Kind = "bug" | "idea";
const supportPage = "https://vantorium.app/support";

const readAsDataUrl = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Couldn't read that image."));
    reader.readAsDataURL(file);
  });

export function FeedbackDialog() {
  const open = uiStore((ui) => ui.feedbackOpen);
  const close = () => uiStore.getState().setFeedback(false);
  return open ? <FeedbackForm onClose={close} /> : null;
}

function FeedbackForm({ onClose }: { onClose: () => void }) {
  const [kind, setKind] = useState<Kind>("bug");
  const [message, setMessage] = useState("");
  const [email, setEmail] = useState("");
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [source, setSource] = useState<string | null>(null);
  const [cropping, setCropping] = useState(false);
  const [tried, setTried] = useState(false);
  const [attachError, setAttachError] = useState<string | null>(null);
  const [capturing, setCapturing] = useState(false);
  const [captureNote, setCaptureNote] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const send = useMutation(actionMutation({ silent: true }));

  const attach = (image: string) => {
    setScreenshot(image);
    setSource(image);
    setCropping(false);
    setAttachError(null);
  };
  const pick = async (file: File | undefined) => {
    if (!file) return;
    const refused = screenshotFileError(file);
    if (refused) return setAttachError(refused);
    try {
      attach(await readAsDataUrl(file));
    } catch (failure) {
      setAttachError((failure as Error)?.message || "Couldn't read that image.");
    }
  };
  const capture = async () => {
    setCaptureNote(null);
    setCapturing(true);
    try {
      const image = await commandClient.captureWindow();
      if (typeof image !== "string" || !image.startsWith("data:image/")) throw new Error("The capture didn't return an image.");
      attach(image);
    } catch (failure) {
      const error = normalizeError(failure);
      setCaptureNote(error.code === "unsupported" ? error.message : `Couldn't capture the window: ${error.message}. Choose an image instead.`);
      fileInput.current?.click();
    } finally {
      setCapturing(false);
    }
  };
  const submit = () => {
    setTried(true);
    if (messageError(message) || emailError(email)) return;
    send.mutate(
      {
        type: "feedback.send",
        kind,
        message: message.trim(),
        ...(email.trim() ? { email: email.trim() } : {}),
        ...(screenshot ? { screenshot } : {}),
      },
      {
        onSuccess: () => {
          toast.success("Feedback sent");
          onClose();
        },
        onError: (error) => setAttachError(error.message || "Couldn't send feedback. Check your connection and try again."),
      },
    );
  };

  return (
    <Dialog
      open
      onClose={onClose}
      title="Send feedback"
      description="Goes straight to the people building Vantorium."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" loading={send.isPending} onClick={submit}>
            Send feedback
          </Button>
        </>
      }
    >
      <div className="feedbackForm">
        <Segmented<Kind>
          label="Feedback type"
          className="feedbackKind"
          value={kind}
          onChange={setKind}
          options={[
            { value: "bug", label: "Something's broken", icon: <Bug size={14} /> },
            { value: "idea", label: "An idea", icon: <Lightbulb size={14} /> },
          ]}
        />
        <TextArea
          label={kind === "bug" ? "What happened?" : "What would help?"}
          rows={5}
          placeholder={kind === "bug" ? "What you did, what you expected, what you saw instead." : "Describe the problem it would solve."}
          value={message}
          error={tried ? messageError(message) : null}
          onChange={(e) => setMessage(e.target.value)}
        />
        <p className="muted feedbackTalk">
          Rather talk it through?{" "}
          <button type="button" className="feedbackLink" onClick={() => commandClient.openExternal(supportPage).catch(toastFailure)}>
            Chat with us
          </button>
        </p>
        <TextInput
          label="Email for a reply (optional)"
          type="email"
          value={email}
          error={tried ? emailError(email) : null}
          onChange={(e) => setEmail(e.target.value)}
        />
        {screenshot && source ? (
          cropping ? (
            <CropTool
              image={source}
              onApply={(cropped) => {
                setScreenshot(cropped);
                setCropping(false);
              }}
              onCancel={() => setCropping(false)}
            />
          ) : (
            <div className="feedbackShot">
              <img src={screenshot} alt="Attached screenshot" />
              <div className="feedbackButtons">
                <Button size="sm" onClick={() => setCropping(true)}>
                  Crop
                </Button>
                {screenshot !== source ? (
                  <Button size="sm" variant="ghost" onClick={() => setScreenshot(source)}>
                    Undo crop
                  </Button>
                ) : null}
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => {
                    setScreenshot(null);
                    setSource(null);
                  }}
                >
                  Remove screenshot
                </Button>
              </div>
            </div>
          )
        ) : (
          <div className="feedbackAttach">
            <label className="feedbackDrop">
              <input
                ref={fileInput}
                type="file"
                accept="image/*"
                aria-label="Attach screenshot"
                className="visually-hidden"
                onChange={(e) => {
                  void pick(e.target.files?.[0]);
                  e.target.value = "";
                }}
              />
              <strong>Attach a screenshot</strong>
              <span className="muted">PNG or JPEG, up to 5 MB</span>
            </label>
            <Button icon={<Camera size={14} />} loading={capturing} onClick={() => void capture()}>
              Capture window
            </Button>
          </div>
        )}
        {captureNote ? (
          <p className="muted feedbackNote" role="status">
            {captureNote}
          </p>
        ) : null}
        {attachError ? (
          <p className="error" role="alert">
            {attachError}
          </p>
        ) : null}
      </div>
    </Dialog>
  );
}

function cropImage(image: string, box: CropBox): Promise<string> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => {
      const rect = cropRect(box, img.naturalWidth, img.naturalHeight);
      const canvas = document.createElement("canvas");
      canvas.width = rect.width;
      canvas.height = rect.height;
      const context = canvas.getContext("2d");
      if (!context) return reject(new Error("Cropping isn't supported here. Send the full screenshot instead."));
      try {
        context.drawImage(img, rect.x, rect.y, rect.width, rect.height, 0, 0, rect.width, rect.height);
        resolve(canvas.toDataURL("image/png"));
      } catch {
        reject(new Error("Couldn't crop the screenshot."));
      }
    };
    img.onerror = () => reject(new Error("Couldn't read that image for cropping."));
    img.src = image;
  });
}

const EDGES: { key: keyof CropBox; label: string }[] = [
  { key: "left", label: "Left edge" },
  { key: "top", label: "Top edge" },
  { key: "right", label: "Right edge" },
  { key: "bottom", label: "Bottom edge" },
];

function CropTool({ image, onApply, onCancel }: { image: string; onApply: (image: string) => void; onCancel: () => void }) {
  const [box, setBox] = useState<CropBox>(fullBox);
  const [start, setStart] = useState<{ x: number; y: number } | null>(null);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const point = (event: PointerEvent<HTMLDivElement>) => {
    const frame = event.currentTarget.getBoundingClientRect();
    if (frame.width === 0 || frame.height === 0) return null;
    return { x: ((event.clientX - frame.left) / frame.width) * 100, y: ((event.clientY - frame.top) / frame.height) * 100 };
  };
  const apply = async () => {
    setWorking(true);
    setError(null);
    try {
      onApply(isFullBox(box) ? image : await cropImage(image, box));
    } catch (failure) {
      setError((failure as Error).message || "Couldn't crop the screenshot.");
    } finally {
      setWorking(false);
    }
  };
  return (
    <div role="group" aria-label="Crop screenshot" className="feedbackCrop">
      <div
        className="cropFrame"
        onPointerDown={(e) => {
          const at = point(e);
          if (!at) return;
          e.currentTarget.setPointerCapture(e.pointerId);
          setStart(at);
        }}
        onPointerMove={(e) => {
          const at = point(e);
          if (start && at) setBox(normaliseBox({ left: start.x, top: start.y, right: at.x, bottom: at.y }));
        }}
        onPointerUp={() => setStart(null)}
      >
        <img src={image} alt="Screenshot to crop" draggable={false} />
        <div
          className="cropBox"
          style={{ left: `${box.left}%`, top: `${box.top}%`, width: `${box.right - box.left}%`, height: `${box.bottom - box.top}%` }}
        />
      </div>
      <div className="cropSliders">
        {EDGES.map((edge) => (
          <label key={edge.key} className="cropSlider">
            <span className="muted">{edge.label}</span>
            <input
              type="range"
              min={0}
              max={100}
              aria-label={edge.label}
              value={Math.round(box[edge.key])}
              onChange={(e) => setBox(normaliseBox({ ...box, [edge.key]: Number(e.target.value) }))}
            />
          </label>
        ))}
      </div>
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="feedbackButtons">
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" disabled={isFullBox(box)} onClick={() => setBox(fullBox)}>
          Reset
        </Button>
        <Button variant="primary" size="sm" loading={working} onClick={() => void apply()}>
          Apply crop
        </Button>
      </div>
    </div>
  );
}
