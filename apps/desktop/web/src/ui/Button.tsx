import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import { cx } from "./classes";
import { Spinner } from "./Spinner";

export type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> & {
  variant?: "secondary" | "primary" | "ghost" | "danger";
  size?: "md" | "sm" | "lg";
  icon?: ReactNode;
  loading?: boolean;
  type?: "button" | "submit" | "reset";
};

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  {
  variant = "secondary",
  size = "md",
  icon,
  loading = false,
  disabled,
  type = "button",
  className,
  children,
  ...rest
  },
  ref,
) {
  const iconOnly = children === undefined || children === null || children === false;
  return (
    <button
      ref={ref}
      {...rest}
      type={type}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      className={cx(
        "btn",
        variant !== "secondary" && variant,
        size !== "md" && size,
        iconOnly && "iconOnly",
        className,
      )}
    >
      {loading ? <Spinner /> : icon}
      {children}
    </button>
  );
});
